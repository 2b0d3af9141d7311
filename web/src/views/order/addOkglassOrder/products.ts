import type { OkglassDesign } from '@/api/order/okglass';
import normPicture from '@/assets/order/okglass_norm.svg?png';
import highPicture from '@/assets/order/okglass_high.svg?png';
import afdPicture from '@/assets/order/okglass_afd.svg?png';
import { TIANTONG_SERIES } from '../tiantongOrder/standardParams';

export const OKGLASS_PRODUCTS: readonly {
  title: string;
  design: OkglassDesign;
  picture: string;
}[] = [
  { title: '朗安康标定', design: 'norm', picture: normPicture },
  { title: '朗安康高定', design: 'high', picture: highPicture },
  { title: '朗安康AFD', design: 'afd', picture: afdPicture },
];

/** Colours of the partner series by position: title, its border, one gradient per type. */
const SERIES_COLOURS = [
  {
    title: '#0e7c5a',
    border: '#1a8f5a',
    gradients: [
      ['#1a8f5a', '#3ecf8a'],
      ['#0e7c5a', '#2bbf7d'],
    ],
  },
  {
    title: '#0b5c8a',
    border: '#0a6ea8',
    gradients: [
      ['#0a6ea8', '#36b3e6'],
      ['#0b5c8a', '#1296d8'],
    ],
  },
  {
    title: '#7a3ec2',
    border: '#8a4ec2',
    gradients: [
      ['#8a4ec2', '#c39bff'],
      ['#7a3ec2', '#b78bff'],
    ],
  },
];

export const PARTNER_COLUMNS = TIANTONG_SERIES.map((s, i) => {
  const colours = SERIES_COLOURS[i % SERIES_COLOURS.length];
  return {
    series: s.series,
    titleColour: colours.title,
    // On the dark theme's ground the title takes the light end of its series' last gradient
    // (5.07:1 or more on #1d1e1f, where the title colours reach 2.3:1 at most).
    darkTitleColour: colours.gradients[colours.gradients.length - 1][1],
    borderColour: colours.border,
    tiles: s.types.map((lensType, t) => ({
      lensType,
      background: `linear-gradient(150deg, ${colours.gradients[t][0]}, ${colours.gradients[t][1]})`,
    })),
  };
});
