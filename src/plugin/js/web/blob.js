import { host, tag, bytesOf, concat } from "./native.js";
import { ReadableStream } from "./streams.js";
import { utf8Text } from "./encoding.js";

const BYTES = new WeakMap();

// The bytes a Blob holds; never handed to a script without a copy.
export function blobBytes(blob) {
  return BYTES.get(blob);
}

function normalType(type) {
  const t = String(type ?? "");
  return /^[\x20-\x7e]*$/.test(t) ? t.toLowerCase() : "";
}

export class Blob {
  #type;
  constructor(parts = [], options = {}) {
    if (parts === null || typeof parts !== "object" || typeof parts[Symbol.iterator] !== "function") {
      if (parts !== undefined) throw new TypeError("Blob: the parts must be a sequence");
      parts = [];
    }
    const chunks = [];
    for (const part of parts) {
      if (part instanceof Blob) chunks.push(BYTES.get(part));
      else chunks.push(bytesOf(part) ?? host.encode(String(part)));
    }
    BYTES.set(this, concat(chunks));
    this.#type = normalType(options?.type);
  }
  get size() { return BYTES.get(this).length; }
  get type() { return this.#type; }
  slice(start = 0, end = undefined, contentType = "") {
    const size = this.size;
    const at = (v, d) => {
      if (v === undefined) return d;
      v = Math.trunc(Number(v)) || 0;
      return v < 0 ? Math.max(size + v, 0) : Math.min(v, size);
    };
    const s = at(start, 0);
    const e = at(end, size);
    const blob = new Blob([], { type: contentType });
    BYTES.set(blob, BYTES.get(this).slice(s, Math.max(s, e)));
    return blob;
  }
  async text() { return utf8Text(BYTES.get(this)); }
  async arrayBuffer() { return BYTES.get(this).slice().buffer; }
  async bytes() { return BYTES.get(this).slice(); }
  stream() {
    const bytes = BYTES.get(this);
    let at = 0;
    return new ReadableStream({
      pull(controller) {
        if (at >= bytes.length) {
          controller.close();
          return;
        }
        controller.enqueue(bytes.slice(at, at + 65536));
        at += 65536;
      },
    });
  }
}
tag(Blob);

export class File extends Blob {
  #name;
  #lastModified;
  constructor(bits, name, options = {}) {
    if (arguments.length < 2) throw new TypeError("File: 2 arguments required");
    super(bits, options);
    this.#name = String(name);
    this.#lastModified = options?.lastModified === undefined ? Date.now() : Number(options.lastModified);
  }
  get name() { return this.#name; }
  get lastModified() { return this.#lastModified; }
}
tag(File);
