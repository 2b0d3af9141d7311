let timer: ReturnType<typeof setInterval> | undefined;

/** Runs `task` every `ms` milliseconds; does nothing while a timer already runs. */
export function startPolling(task: () => void, ms: number): void {
  if (timer !== undefined) return;
  timer = setInterval(task, ms);
}

/** Stops and forgets the timer. */
export function stopPolling(): void {
  clearInterval(timer);
  timer = undefined;
}
