// ECharts with only what the two gauges need (the aria description reads their values out to
// screen readers). Imported by the server status view alone, so the library is loaded when
// that page opens and by no other page.
import { init, use } from 'echarts/core';
import { GaugeChart } from 'echarts/charts';
import { AriaComponent, TooltipComponent } from 'echarts/components';
import { CanvasRenderer } from 'echarts/renderers';

use([GaugeChart, TooltipComponent, AriaComponent, CanvasRenderer]);

export { init };
