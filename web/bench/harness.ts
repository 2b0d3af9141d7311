/** Milliseconds of CPU (user + system) the process spent in one call. */
async function cpuMillis(run: () => unknown): Promise<number> {
  const start = process.cpuUsage();
  await run();
  const used = process.cpuUsage(start);
  return (used.user + used.system) / 1000;
}

/** Milliseconds of wall-clock time one call took. */
async function wallMillis(run: () => unknown): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

export interface Contender {
  name: string;
  run: () => unknown;
  /** Measured once and not warmed up: for a contender that takes seconds per call. */
  once?: boolean;
}

export interface Options {
  /** Calls per contender before measuring. */
  warmup: number;
  /** Measured calls per contender, alternating between the contenders. */
  runs: number;
  /** CPU time of the process, or wall-clock time. */
  clock: 'cpu' | 'wall';
}

/**
 * Runs the contenders alternately, after a warm-up, and prints the median time of each and its
 * ratio to the first one. Returns the medians in milliseconds, in the contenders' order.
 */
export async function compare(
  title: string,
  contenders: readonly Contender[],
  { warmup, runs, clock }: Options,
): Promise<number[]> {
  const measure = clock === 'cpu' ? cpuMillis : wallMillis;
  for (let i = 0; i < warmup; i++) for (const c of contenders) if (!c.once) await c.run();
  const samples = contenders.map(() => [] as number[]);
  for (let i = 0; i < runs; i++) {
    for (const [k, c] of contenders.entries()) {
      if (!c.once || i === 0) samples[k].push(await measure(c.run));
    }
  }
  const medians = samples.map(median);
  console.log(`${title} (${clock} time, median of ${runs} after ${warmup} warm-up)`);
  contenders.forEach((c, k) => {
    const ratio = k === 0 ? '' : `  ${(medians[k] / medians[0]).toFixed(2)}× ${contenders[0].name}`;
    const note = c.once ? '  (one call)' : '';
    console.log(`  ${c.name.padEnd(32)} ${medians[k].toFixed(1).padStart(9)} ms${ratio}${note}`);
  });
  return medians;
}
