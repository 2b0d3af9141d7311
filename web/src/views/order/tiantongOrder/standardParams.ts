// Standard parameter tables of the 朗安康天瞳 partner lenses: series, lens types, defaults and
// the option lists of every lens parameter. Everything is built once and never changes.

export interface TiantongSeries {
  readonly series: string;
  readonly types: readonly [regular: string, toric: string];
}

export const TIANTONG_SERIES: readonly TiantongSeries[] = Object.freeze([
  { series: '普通片', types: ['普通常规片', '普通环曲片'] },
  { series: '优化片', types: ['优化常规片', '优化环曲片'] },
  { series: '增强离焦片', types: ['增强离焦常规片', '增强离焦环曲片'] },
] as const);

export const TIANTONG_LENS_TYPES: readonly string[] = Object.freeze(
  TIANTONG_SERIES.flatMap((s) => s.types),
);

const inSeries = (index: number) => (lensType: string) =>
  TIANTONG_SERIES[index].types.includes(lensType);

export const isNormalSeries = inSeries(0);
export const isOptimizedSeries = inSeries(1);
export const isEnhancedSeries = inSeries(2);
export const isToricType = (lensType: string) => lensType.endsWith('环曲片');

/** Lens-type names the manufacturer's workbook expects. */
export const LENS_TYPE_EXPORT_NAMES: Readonly<Record<string, string>> = Object.freeze({
  普通常规片: '普通常规片',
  普通环曲片: '普通环曲片',
  优化常规片: '普通常规片',
  优化环曲片: '普通环曲片',
  增强离焦常规片: '增强离焦片',
  增强离焦环曲片: '增强离焦片',
});

export const TIANTONG_DEFAULTS = Object.freeze({
  jessen: '0.75',
  pcw: '0.4mm',
  ct: '0.24',
  enhancedOzd: '5.6',
});

/** The normal series has a fixed optical zone. */
export const NORMAL_SERIES_OZD = '6.0';

/** start, start+step, … end, each written with a fixed number of decimals; both ends included. */
export function buildRange(start: number, end: number, step: number, decimals = 2): string[] {
  const n = Math.round((end - start) / step);
  return Array.from({ length: n + 1 }, (_, t) => (start + t * step).toFixed(decimals));
}

const frozen = (list: string[]): readonly string[] => Object.freeze(list);

export const AC_OPTIONS = frozen(buildRange(39, 46, 0.25));
export const REDUCTION_OPTIONS = frozen([
  ...buildRange(-4, -0.5, 0.25),
  'B0.25',
  'B0.50',
  'B0.75',
  'B1.00',
  'B1.25',
  'B1.50',
  'B1.75',
  'B2.00',
]);
export const DIAMETER_OPTIONS = frozen(buildRange(9.6, 11.8, 0.1, 1));
export const TORIC_OPTIONS = frozen(buildRange(0.25, 3, 0.25));
export const JESSEN_OPTIONS = frozen(buildRange(0.25, 2, 0.25));
export const OZD_OPTIONS = frozen(buildRange(5.2, 7, 0.1, 1));
export const DELTA_AC_OPTIONS = frozen(buildRange(0.5, 2, 0.25));
export const RCW_OPTIONS = frozen(['+0.1mm', '+0.2mm', '-0.1mm', '-0.2mm']);
export const PCW_OPTIONS = frozen(['+0.1mm', '0.4mm', '-0.1mm']);
export const RCR_PCR_OPTIONS = frozen(['-2档', '-1档', '+1档', '+2档']);
export const CT_OPTIONS = frozen(['0.22', '0.24', '0.26']);
