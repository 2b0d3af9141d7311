// Accessible names for the toolkit's controls, given once for the whole application. A control
// already named (its own aria-label, an aria-labelledby with text, a <label> that names it) is
// left alone; any other input, text area or upload button gets an aria-label with the words the
// layout shows for it: its form item's label, else its placeholder (a select's placeholder is
// drawn beside its input), else the `data-control-name` of an element around it.

const CONTROL = 'input:not([type="hidden"]), textarea, [role="button"].el-upload';

function textOf(el: Element | null | undefined): string {
  return el?.textContent?.replace(/\s+/g, ' ').trim() ?? '';
}

/** Whether the control has a name already. */
export function isNamed(el: HTMLElement): boolean {
  if (el.getAttribute('aria-label')?.trim()) return true;
  const by = el.getAttribute('aria-labelledby');
  if (by && by.split(/\s+/).some((id) => textOf(document.getElementById(id)))) return true;
  const labels = (el as HTMLInputElement).labels;
  return !!labels && [...labels].some((l) => textOf(l));
}

/** The words the layout shows for a control, or '' when it shows none. */
export function shownName(el: HTMLElement): string {
  const item = el.closest('.el-form-item');
  const label = textOf(
    item?.querySelector(':scope > .el-form-item__label-wrap, :scope > .el-form-item__label'),
  );
  if (label) return label.replace(/[:：]$/, '');
  const placeholder = el.getAttribute('placeholder')?.trim();
  if (placeholder) return placeholder;
  const select = textOf(el.closest('.el-select')?.querySelector('.el-select__placeholder'));
  if (select) return select;
  return el.closest<HTMLElement>('[data-control-name]')?.dataset.controlName ?? '';
}

/** Names every unnamed control under `root` that the layout shows words for. */
export function nameControls(root: ParentNode): void {
  for (const el of root.querySelectorAll<HTMLElement>(CONTROL)) {
    if (isNamed(el)) continue;
    const name = shownName(el);
    if (name) el.setAttribute('aria-label', name);
  }
}

/** Keeps the controls of the document named as the pages draw them. */
export function watchControlNames(root: HTMLElement = document.body): MutationObserver {
  let pending = false;
  const observer = new MutationObserver(() => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      nameControls(root);
    });
  });
  nameControls(root);
  observer.observe(root, { childList: true, subtree: true });
  return observer;
}
