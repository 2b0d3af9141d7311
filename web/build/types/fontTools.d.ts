// The font converters ship no type declarations; these cover the calls the build makes.
declare module 'svg2ttf' {
  export default function svg2ttf(
    svgFont: string,
    options?: { ts?: number; version?: string; description?: string; url?: string },
  ): { buffer: ArrayLike<number> };
}
declare module 'ttf2woff' {
  export default function ttf2woff(ttf: Buffer): Uint8Array;
}
declare module 'wawoff2' {
  export function compress(ttf: Uint8Array): Promise<Uint8Array>;
}
