// The stream classes, from the pinned package. Everything reaches them
// through this module so that the bundle holds one copy of them.
export * from "web-streams-polyfill";
