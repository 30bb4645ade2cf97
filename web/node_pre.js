// Under node, a program reads its settings from node's environment and names
// itself as natively ("gielda", not "gielda.js" or "this.program") in its
// messages.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  Object.assign(ENV, process.env);
});
Module['thisProgram'] = require('path').basename(process.argv[1] || 'program', '.js');
