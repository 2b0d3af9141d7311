/**
 * The editor dialog of an administration list: a fresh form at every opening, validation, one
 * save call, its success message, and a dialog that stays open with its input when saving fails.
 *
 *   const dialog = useEditDialog({
 *     initialForm: () => ({ postId: 0, postName: '' }),
 *     isNew: (form) => form.postId === 0,
 *     add: addPost,
 *     edit: editPost,
 *     texts: { added: '岗位添加成功', edited: '岗位修改成功' },
 *     saved: () => emit('getPostList'),
 *   });
 *   defineExpose({ openDialog: (row?: Post) => dialog.open(row && ((form) => fill(form, row))) });
 *
 * and in the template `<admin-edit-dialog :dialog="dialog" :title="…" :rules="rules">` with the
 * fields as its default slot, bound to `dialog.form`.
 */
import { reactive } from 'vue';
import { ElMessage } from 'element-plus';
import { oneAtATime } from '@/utils/oneAtATime';

export interface Validatable {
  validate: () => Promise<unknown>;
}

export interface EditDialogOptions<Form extends object> {
  initialForm: () => Form;
  isNew: (form: Form) => boolean;
  add: (form: Form) => Promise<unknown>;
  edit: (form: Form) => Promise<unknown>;
  texts: { added: string; edited: string };
  /** What is sent; the form as it stands by default. */
  body?: (form: Form) => Form;
  /** After a successful save, once the dialog is closed. */
  saved?: () => unknown;
}

export function useEditDialog<Form extends object>(options: EditDialogOptions<Form>) {
  let formRef: Validatable | null = null;

  const dialog = reactive({
    visible: false,
    saving: false,
    form: options.initialForm(),
    /** Whether the form holds a new record (adding) rather than an edited one. */
    get isNew(): boolean {
      return options.isNew(dialog.form as Form);
    },
    /** Opens on a fresh form; `load` fills it (an edited record), possibly later. */
    async open(load?: (form: Form) => unknown): Promise<void> {
      dialog.form = options.initialForm() as never;
      dialog.visible = true;
      // A late answer fills the form it was asked for, never one of a later opening.
      await load?.(dialog.form as Form);
    },
    close(): void {
      dialog.visible = false;
    },
    bindForm(form: Validatable | null): void {
      formRef = form;
    },
    /** Validates and saves; a second call while one is running starts nothing. */
    save(): Promise<boolean> {
      return saveOnce();
    },
  });
  const saveOnce = oneAtATime(
    async (): Promise<boolean> => {
      try {
        await formRef?.validate();
      } catch {
        return false;
      }
      const form = dialog.form as Form;
      const isNew = dialog.isNew;
      try {
        const body = options.body ? options.body(form) : form;
        await (isNew ? options.add(body) : options.edit(body));
      } catch {
        // apiClient has shown the failure; the dialog keeps the input.
        return false;
      }
      ElMessage.success(isNew ? options.texts.added : options.texts.edited);
      dialog.visible = false;
      // What follows a save (the menu-cache refresh, the list reload) reports its own failures.
      await Promise.resolve()
        .then(options.saved)
        .catch(() => undefined);
      return true;
    },
    (running) => (dialog.saving = running),
  );
  return dialog;
}

/** What the dialog component needs of a dialog state, whatever its form type. */
export interface EditDialog {
  visible: boolean;
  saving: boolean;
  form: object;
  close(): void;
  save(): Promise<boolean>;
  bindForm(form: Validatable | null): void;
}
