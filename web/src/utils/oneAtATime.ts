/**
 * One run at a time: while the action's promise is pending, a further call starts nothing and
 * gets the running call's promise. A save reached by its button, Enter and Ctrl+S is wrapped
 * once, so a second press while the first request is out sends nothing. `busy` hears when a
 * run starts and ends (a button's loading state).
 */
export function oneAtATime<A extends unknown[], R>(
  action: (...args: A) => Promise<R>,
  busy?: (running: boolean) => void,
): (...args: A) => Promise<R> {
  let running: Promise<R> | undefined;
  return (...args: A) => {
    if (running) return running;
    busy?.(true);
    const run = (async () => {
      try {
        return await action(...args);
      } finally {
        running = undefined;
        busy?.(false);
      }
    })();
    running = run;
    return run;
  };
}
