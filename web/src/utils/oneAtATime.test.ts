import { describe, expect, it } from 'vitest';
import { oneAtATime } from './oneAtATime';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('oneAtATime', () => {
  it('starts nothing while a run is out, and runs again once it ended', async () => {
    const runs: ReturnType<typeof deferred<string>>[] = [];
    const busy: boolean[] = [];
    const save = oneAtATime(
      () => {
        const run = deferred<string>();
        runs.push(run);
        return run.promise;
      },
      (on) => busy.push(on),
    );
    const first = save();
    const second = save();
    expect(runs).toHaveLength(1);
    expect(second).toBe(first);
    runs[0].resolve('saved');
    await expect(second).resolves.toBe('saved');
    expect(busy).toEqual([true, false]);

    const third = save();
    expect(runs).toHaveLength(2);
    runs[1].resolve('again');
    await expect(third).resolves.toBe('again');
  });

  it('is free again after a failed run', async () => {
    let calls = 0;
    const save = oneAtATime(async () => {
      calls++;
      if (calls === 1) throw new Error('refused');
      return calls;
    });
    const [a, b] = [save(), save()];
    await expect(a).rejects.toThrow('refused');
    await expect(b).rejects.toThrow('refused');
    await expect(save()).resolves.toBe(2);
  });
});
