import { host } from "./native.js";
import { ReadableStream } from "./streams.js";
import { Headers, flatHeaders } from "./headers.js";
import { Request, requestBody } from "./request.js";
import { networkResponse, responseBody } from "./response.js";
import { onAbort } from "./abort.js";

const NULL_BODY = new Set([101, 103, 204, 205, 304]);
// Requests in flight by the host's number.
const pending = new Map();

function settleHead(p, status, statusText, flat, url, redirected) {
  const headers = new Headers();
  for (let i = 0; i + 1 < flat.length; i += 2) {
    try {
      headers.append(flat[i], flat[i + 1]);
    } catch {
      // A field the standard would not accept is left out.
    }
  }
  if (p.method === "HEAD" || NULL_BODY.has(status)) {
    host.cancel(p.id);
    p.finish();
    p.resolve(networkResponse(status, statusText, headers, url, redirected, null));
    return;
  }
  let body;
  const stream = new ReadableStream(
    {
      start(controller) {
        p.controller = controller;
      },
      pull(controller) {
        body.disturbed = true;
        return new Promise((resolve, reject) => {
          const pump = () => {
            p.wake = null;
            let chunk;
            try {
              chunk = host.read(p.id);
            } catch (e) {
              p.finish();
              controller.error(new TypeError(e.message));
              resolve();
              return;
            }
            if (chunk === undefined) {
              p.wake = pump;
            } else if (chunk === null) {
              p.finish();
              controller.close();
              resolve();
            } else {
              controller.enqueue(chunk);
              resolve();
            }
          };
          pump();
        });
      },
      cancel() {
        host.cancel(p.id);
        p.finish();
      },
    },
    { highWaterMark: 0 },
  );
  const response = networkResponse(status, statusText, headers, url, redirected, stream);
  body = responseBody(response);
  p.response = response;
  p.resolve(response);
}

// Called by the host on the loop: "head" with the response's status, text,
// headers, address and whether it was redirected; "data" when body bytes
// arrived for a waiting reader; "fail" with the reason before any head.
function dispatch(kind, id, ...rest) {
  const p = pending.get(id);
  if (!p) return;
  switch (kind) {
    case "head":
      settleHead(p, ...rest);
      break;
    case "data":
      if (p.wake) p.wake();
      break;
    case "fail":
      p.finish();
      p.reject(new TypeError(rest[0]));
      break;
  }
}
host.setDispatcher(dispatch);

export function fetch(input, init = undefined) {
  return new Promise((resolve, reject) => {
    const request = new Request(input, init);
    const signal = request.signal;
    signal.throwIfAborted();
    const body = requestBody(request);
    let stopped = false;
    let id = 0;
    const p = { id: 0, method: request.method, resolve, reject, controller: null, response: null, wake: null };
    let undo = () => {};
    p.finish = () => {
      undo();
      pending.delete(p.id);
    };
    undo = onAbort(signal, () => {
      stopped = true;
      if (id) host.cancel(id);
      p.finish();
      reject(signal.reason);
      if (p.response) {
        try {
          p.controller.error(signal.reason);
        } catch {
          // already closed
        }
      }
    });
    const send = (bytes) => {
      if (stopped) return;
      id = host.send(request.method, request.url, flatHeaders(request.headers), bytes, request.redirect);
      p.id = id;
      pending.set(id, p);
    };
    if (body.source === null) {
      send(null);
      return;
    }
    body.bytes().then((bytes) => {
      try {
        send(bytes);
      } catch (e) {
        p.finish();
        reject(e);
      }
    }, (e) => {
      p.finish();
      reject(e);
    });
  });
}
