// Keyboard-first entry in an order dialog, the same for every kind:
//
//   useEntryKeys({
//     dialog: 'okglass-order-dialog',        // the dialog's class
//     open: () => isShowDialog.value,
//     isLast: () => activeStep.value === lastStep.value,
//     next: nextStep,                        // 下一步 (absent in a one-step form)
//     submit: onSubmit,                      // 提交订单 / 保存修改
//     typed: () => draft.changed(),          // something was typed since it opened
//     close: () => (isShowDialog.value = false),
//   });
//   // the dialog itself: :close-on-press-escape="false"
//
// The first field takes the focus when the dialog opens. Enter in a field moves to the next
// field of the step; on the step's last field it is 下一步, and on the last step's last field
// it submits. In a text area Enter is a new line and
// Ctrl+Enter moves on. An open select list or date panel keeps its own Enter and Escape.
// Escape closes the dialog, asking first when something was typed. Ctrl+S submits from any
// field. Mouse use is untouched: only keys pressed inside the dialog are read. A section marked
// `data-entry-skip` (the attachments: a picker and its choices, no order value) is no entry
// field: Enter goes past it and is left to its controls, which Tab reaches.
import { nextTick, onBeforeUnmount, onMounted, watch } from 'vue';
import { ElMessageBox } from 'element-plus';

export interface EntryKeys {
  dialog: string;
  open: () => boolean;
  isLast: () => boolean;
  next?: () => unknown;
  submit: () => unknown;
  typed: () => boolean;
  close: () => void;
}

/** The shortcut texts shown in the footer buttons' tooltips. */
export const ENTRY_TIPS = {
  next: '下一步（Enter）',
  submit: '提交（Ctrl+S）',
  cancel: '关闭（Esc）',
} as const;

export const CLOSE_QUESTION = '已填写的内容尚未提交，确定关闭吗？';

const FIELD = 'input:not([type="hidden"]):not([disabled]), textarea:not([disabled])';

const shown = (el: Element) => el.getClientRects().length > 0;

/** The fields of the visible step in reading order; a radio group counts once. */
export function stepFields(root: Element): HTMLElement[] {
  const fields: HTMLElement[] = [];
  const groups = new Set<Element>();
  for (const el of root.querySelectorAll<HTMLElement>(`.el-form ${FIELD}`)) {
    if (!shown(el) || isPlainReadOnly(el) || el.closest('[data-entry-skip]')) continue;
    const group = el.closest('.el-radio-group');
    if (group) {
      if (groups.has(group)) continue;
      groups.add(group);
      const checked = group.querySelector<HTMLElement>('input:checked');
      fields.push(checked ?? el);
      continue;
    }
    fields.push(el);
  }
  return fields;
}

// A read-only text field that is not a select's or picker's input takes no entry.
function isPlainReadOnly(el: HTMLElement): boolean {
  return !el.closest('.el-select, .el-date-editor') && (el as HTMLInputElement).readOnly;
}

/** Whether the key belongs to an open select list or date panel under the field. */
function popupOpen(target: HTMLElement): boolean {
  if (target.getAttribute('aria-expanded') === 'true') return true;
  const picker = target.closest('.el-date-editor');
  return !!picker && [...document.querySelectorAll('.el-picker__popper')].some(shown);
}

export function useEntryKeys(keys: EntryKeys) {
  const dialogOf = (target: EventTarget | null) =>
    target instanceof HTMLElement ? target.closest<HTMLElement>(`.${keys.dialog}`) : null;

  async function moveOn(dialog: HTMLElement, from: HTMLElement) {
    const fields = stepFields(dialog);
    const at = fields.findIndex((f) => f === from || f.contains(from));
    const radioGroup = from.closest('.el-radio-group');
    const index = radioGroup ? fields.findIndex((f) => radioGroup.contains(f)) : at;
    if (index >= 0 && index < fields.length - 1) {
      fields[index + 1].focus();
      return;
    }
    if (keys.isLast() || !keys.next) {
      await keys.submit();
      return;
    }
    await keys.next();
    await nextTick();
    // The step advanced when the field is gone from view: start the next one.
    if (!shown(from)) stepFields(dialog)[0]?.focus();
  }

  async function askClose() {
    if (keys.typed()) {
      const sure = await ElMessageBox.confirm(CLOSE_QUESTION, '提示', {
        confirmButtonText: '确定',
        cancelButtonText: '取消',
        type: 'warning',
      }).then(
        () => true,
        () => false,
      );
      if (!sure) return;
    }
    keys.close();
  }

  function onKeydown(event: KeyboardEvent) {
    if (!keys.open() || event.isComposing) return;
    const target = event.target as HTMLElement;
    const dialog = dialogOf(target);
    if (!dialog) return;
    const ctrl = event.ctrlKey || event.metaKey;
    if (ctrl && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 's') {
      event.preventDefault();
      void keys.submit();
      return;
    }
    if (event.key === 'Escape') {
      if (popupOpen(target)) return;
      event.preventDefault();
      event.stopPropagation();
      void askClose();
      return;
    }
    if (event.key !== 'Enter' || event.altKey || event.shiftKey) return;
    if (!target.matches(FIELD) || !target.closest('.el-form')) return;
    if (target.closest('[data-entry-skip]')) return;
    if (target.tagName === 'TEXTAREA' && !ctrl) return;
    if (popupOpen(target)) return;
    // Enter does not toggle a switch nor reach the toolkit's own handlers here.
    event.preventDefault();
    event.stopPropagation();
    void moveOn(dialog, target);
  }

  // The toolkit puts the focus on the dialog's close button once it is shown; entry starts in
  // the first field instead (unless a question, such as the draft's, holds the focus).
  watch(keys.open, async (open) => {
    for (let i = 0; open && i < 20; i++) {
      await new Promise((r) => setTimeout(r, 50));
      const dialog = document.querySelector<HTMLElement>(`.${keys.dialog}`);
      if (!keys.open() || !dialog || !shown(dialog)) continue;
      const active = document.activeElement;
      if (active?.closest('.el-message-box')) return;
      if (!(active instanceof HTMLElement && dialog.contains(active) && active.matches(FIELD)))
        stepFields(dialog)[0]?.focus();
      return;
    }
  });

  onMounted(() => document.addEventListener('keydown', onKeydown, true));
  onBeforeUnmount(() => document.removeEventListener('keydown', onKeydown, true));
}
