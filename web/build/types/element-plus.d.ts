// Element Plus components are resolved on demand at build time; this gives templates their
// global component types for the type check.
/// <reference types="element-plus/global" />
export {};
