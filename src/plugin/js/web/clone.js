import { host } from "./native.js";
import { DOMException } from "./dom_exception.js";

export function structuredClone(value, options = undefined) {
  if (arguments.length === 0) throw new TypeError("structuredClone: 1 argument required");
  try {
    return host.clone(value);
  } catch (e) {
    throw new DOMException(e?.message ?? String(e), "DataCloneError");
  }
}
