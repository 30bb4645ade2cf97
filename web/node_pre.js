// Under node, a program reads its settings from node's environment, names
// itself as natively ("gielda", not "gielda.js" or "this.program") in its
// messages, and finds a terminal only where node does (emscripten takes
// all three standard streams for terminals).
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  Object.assign(ENV, process.env);
});
Module['thisProgram'] = require('path').basename(process.argv[1] || 'program', '.js');
Module['onRuntimeInitialized'] = function () {
  for (var fd = 0; fd < 3; fd++) if (FS.streams[fd]) FS.streams[fd].tty = require('tty').isatty(fd);
};
