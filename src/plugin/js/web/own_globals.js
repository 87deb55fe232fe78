// Bound by the bundler into the packages that name these globals, so that
// they use our classes even when a script has put others in their place.
export { TextDecoder, TextEncoder } from "./encoding.js";
