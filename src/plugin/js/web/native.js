// The host's half of the web interfaces. The host puts its natives on the
// global for the moment the bundle starts; the bundle takes them off, so
// no script reaches them.
export const host = globalThis.__vozoWebNative;
delete globalThis.__vozoWebNative;

// A plain copy of the bytes of a buffer source, or null when `v` is none.
export function bytesOf(v) {
  if (v instanceof ArrayBuffer) return new Uint8Array(v.slice(0));
  if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer.slice(v.byteOffset, v.byteOffset + v.byteLength));
  return null;
}

// A view of the bytes of a buffer source without copying, or null.
export function viewOf(v) {
  if (v instanceof ArrayBuffer) return new Uint8Array(v);
  if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength);
  return null;
}

export function concat(chunks) {
  let size = 0;
  for (const c of chunks) size += c.byteLength;
  const out = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.byteLength;
  }
  return out;
}

// Gives the classes' prototypes their names, as in "[object Headers]".
export function tag(cls, name = cls.name) {
  Object.defineProperty(cls.prototype, Symbol.toStringTag, { value: name, configurable: true });
}
