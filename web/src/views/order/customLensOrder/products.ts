/** The custom lens catalogue: a fixed table of the client, not asked from the server. */
export interface CustomLensProduct {
  id: number;
  title: string;
  tab: CatalogueTab;
  features: string[];
  productSeriesList: string[];
  /** One refractive index per series, by position. */
  refractiveIndexList: number[];
}

export type CatalogueTab = 'focusStar' | 'flatVision' | 'clearVision';

export const tabs: readonly { name: CatalogueTab; label: string }[] = [
  { name: 'focusStar', label: '控焦星系列' },
  { name: 'flatVision', label: '平像宝系列' },
  { name: 'clearVision', label: '视清晰系列' },
];

/** A product from its series written as [label, index] pairs. */
function product(
  id: number,
  title: string,
  tab: CatalogueTab,
  features: string[],
  series: [string, number][],
): CustomLensProduct {
  return {
    id,
    title,
    tab,
    features,
    productSeriesList: series.map(([label]) => label),
    refractiveIndexList: series.map(([, index]) => index),
  };
}

const S156: [string, number] = ['1.56', 1.55];
const S160: [string, number] = ['1.60', 1.597];
const MR8: [string, number] = ['1.60 MR-8', 1.594];
const MR167: [string, number] = ['1.67 MR', 1.665];
const S171: [string, number] = ['1.71', 1.701];
const MR174: [string, number] = ['1.74 MR', 1.737];
const MR174D: [string, number] = ['1.74 MR双非', 1.737];

export const products: readonly CustomLensProduct[] = [
  product(1, '控焦星-对比度双效优化', 'focusStar', ['对比度优化', '离焦控制'], [S156, MR8, MR167]),
  product(
    2,
    '控焦星-复合多点离焦',
    'focusStar',
    ['多点离焦', '近视控制'],
    [S156, MR8, MR167, S171],
  ),
  product(
    3,
    '控焦星-雾视离焦双效',
    'focusStar',
    ['雾视技术', '离焦优化'],
    [S156, ['1.60', 1.594], MR167],
  ),
  product(4, '控焦星-周边离焦', 'focusStar', ['周边离焦'], [S156, ['1.60', 1.6], ['1.67', 1.67]]),
  product(
    5,
    '控焦星-专业版周边离焦',
    'focusStar',
    ['专业级', '周边离焦'],
    [S156, MR8, MR167, S171, MR174],
  ),
  product(
    6,
    '平像宝-双面复合美薄远视',
    'flatVision',
    ['远视矫正', '超薄设计'],
    [S156, MR8, MR167, MR174],
  ),
  product(7, '平像宝-斜视矫正', 'flatVision', ['斜视矫正', '棱镜技术'], [S156, S160, MR167]),
  product(
    8,
    '视清晰-多效手机镜',
    'clearVision',
    ['防蓝光', '抗疲劳'],
    [
      ['1.56 标准版', 1.55],
      ['1.60 MR-8 专业版', 1.594],
      ['1.67 MR 加强版', 1.665],
    ],
  ),
  product(
    9,
    '视清晰-清底防蓝光抗疲劳',
    'clearVision',
    ['防蓝光', '抗疲劳'],
    [S156, MR8, MR167, S171],
  ),
  product(
    10,
    '视清晰-专业版抗疲劳',
    'clearVision',
    ['专业级', '抗疲劳'],
    [S156, MR8, MR167, S171, MR174],
  ),
  product(11, '视清晰-抗疲劳', 'clearVision', ['基础版', '抗疲劳'], [S156, S160, MR167]),
  product(
    12,
    '视清晰-非球面',
    'clearVision',
    ['非球面', '广视野'],
    [S156, S160, MR8, MR167, S171, MR174, MR174D],
  ),
  product(
    13,
    '视清晰-清底防蓝光',
    'clearVision',
    ['高清', '防蓝光'],
    [['1.56 高清', 1.55], S160, MR167, ['1.71 高清', 1.701], MR174, MR174D],
  ),
  product(
    14,
    '视清晰-新一代超韧膜层变色',
    'clearVision',
    ['变色', '超韧'],
    [S156, S160, MR167, S171],
  ),
  product(15, '视清晰-双面自由环曲面', 'clearVision', ['自由曲面', '环曲面'], [MR167]),
  product(
    16,
    '视清晰-专业版双面自由环曲面',
    'clearVision',
    ['自由曲面', '环曲面'],
    [S156, MR8, MR167, S171],
  ),
  product(17, '视清晰-无形双光', 'clearVision', ['双光', '无缝'], [S156, S160]),
  product(18, '视清晰-双面复合美薄远视', 'clearVision', ['远视', '超薄'], [S156, MR167]),
  product(
    19,
    '视清晰-自由曲面标准版内渐进',
    'clearVision',
    ['渐进', '自由曲面'],
    [S156, MR8, MR167],
  ),
  product(20, '视清晰-自由曲面室内专业版渐进', 'clearVision', ['室内专用', '渐进'], [S156, MR8]),
  product(
    21,
    '视清晰-自由曲面专业版渐进',
    'clearVision',
    ['专业级', '渐进'],
    [S156, S160, MR8, MR167, S171, MR174],
  ),
  product(
    22,
    '视清晰-自由曲面智尊版渐进',
    'clearVision',
    ['旗舰版', '渐进'],
    [MR8, MR167, S171, MR174],
  ),
];

/** The products of one tab, in table order. */
export function getProductsByTab(tab: string): CustomLensProduct[] {
  return products.filter((p) => p.tab === tab);
}
