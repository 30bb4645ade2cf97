// Under node, a program reads its settings from node's environment, names
// itself as natively ("gielda", not "gielda.js" or "this.program") in its
// messages, and finds a terminal only where node does (emscripten takes
// all three standard streams for terminals).
// emscripten copies each character of ENV as one byte, so names and values
// go in as their UTF-8 bytes, one character a byte, as a native program
// finds them in its environment.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var bytes = function (text) {
    return Buffer.from(text, 'utf8').toString('latin1');
  };
  for (var name in process.env) ENV[bytes(name)] = bytes(process.env[name]);
});
Module['thisProgram'] = require('path').basename(process.argv[1] || 'program', '.js');
Module['onRuntimeInitialized'] = function () {
  for (var fd = 0; fd < 3; fd++) if (FS.streams[fd]) FS.streams[fd].tty = require('tty').isatty(fd);
};
