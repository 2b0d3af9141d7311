// An SVG drawing imported with "?png" is rendered to PNG at build time (build/productPictures).
declare module '*.svg?png' {
  const url: string;
  export default url;
}
