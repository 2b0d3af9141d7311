/**
 * A form filler for `dialog.open` (useEditDialog) of an editor whose record is read again from
 * the server: the row at once, then the server's record when it arrives. A failed read has been
 * shown by the request client and leaves the row's values.
 */
export function rowThenRecord<Form extends object>(
  row: NoInfer<Partial<Form>>,
  read: () => Promise<NoInfer<Partial<Form>>>,
): (form: Form) => Promise<void> {
  return async (form) => {
    Object.assign(form, row);
    try {
      Object.assign(form, await read());
    } catch {
      // the row's values stay
    }
  };
}
