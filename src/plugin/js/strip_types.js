// Entry of the bundle that strips TypeScript types inside the script engine,
// so a plug-in written in TypeScript needs no Node.js on the user's machine.
// The bundle defines one global function; the engine calls it with the
// source and the file name and gets plain JavaScript back, imports and
// exports left as they are.
import { transform } from "sucrase";

globalThis.vozoStripTypes = function (source, fileName) {
  return transform(source, {
    transforms: ["typescript"],
    filePath: fileName,
    disableESTransforms: true,
    preserveDynamicImport: true,
  }).code;
};
