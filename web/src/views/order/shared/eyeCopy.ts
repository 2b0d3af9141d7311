// Copying one eye's parameters to the other in the two-eye order forms. A form gives how to
// read an eye's values, what a fresh eye holds and how to copy; the question before
// overwriting and the messages are the same for every kind:
//
//   const copy = (choice: EyeCopyChoice) => copyEye(choice, { read, fresh, write });
//   <EyeCopyButtons @copy="copy" />
import { ElMessage, ElMessageBox } from 'element-plus';
import { isEmptyValue } from './fieldChecks';

export type EyeSide = 'right' | 'left';

export const EYE_NAMES: Record<EyeSide, string> = { right: '右眼', left: '左眼' };

export interface EyeCopyChoice {
  from: EyeSide;
  to: EyeSide;
  text: string;
}

export const EYE_COPIES: readonly EyeCopyChoice[] = [
  { from: 'right', to: 'left', text: '复制右眼到左眼' },
  { from: 'left', to: 'right', text: '复制左眼到右眼' },
];

/** An eye's parameters by field: a plain record of the form. */
type EyeValues = object;

/**
 * The fields of the target eye that copying would overwrite with something else: each holds a
 * value typed there (not empty and not what a fresh eye holds) that differs from the source's.
 */
export function overwrittenFields(
  source: EyeValues,
  target: EyeValues,
  fresh: EyeValues,
): string[] {
  const fields = (values: EyeValues) => values as Record<string, unknown>;
  const [from, to, start] = [fields(source), fields(target), fields(fresh)];
  const keys = new Set([...Object.keys(from), ...Object.keys(to)]);
  return [...keys].filter((key) => {
    const value = to[key];
    if (isEmptyValue(value) || value === start[key]) return false;
    return value !== (isEmptyValue(from[key]) ? undefined : from[key]);
  });
}

export interface EyeAccess {
  /** An eye's parameters, by field. */
  read: (side: EyeSide) => EyeValues;
  /** What the eye holds before anything is typed (its defaults). */
  fresh: (side: EyeSide) => EyeValues;
  /** Gives the target eye the source eye's parameters. */
  write: (from: EyeSide, to: EyeSide) => void;
}

/** Copies after asking when typed values of the target eye would be lost; whether it copied. */
export async function copyEye(choice: EyeCopyChoice, eyes: EyeAccess): Promise<boolean> {
  const { from, to } = choice;
  if (overwrittenFields(eyes.read(from), eyes.read(to), eyes.fresh(to)).length > 0) {
    try {
      await ElMessageBox.confirm(
        `${EYE_NAMES[to]}已填写的参数将被${EYE_NAMES[from]}的参数覆盖，是否继续？`,
        '提示',
        { confirmButtonText: '确定', cancelButtonText: '取消', type: 'warning' },
      );
    } catch {
      return false;
    }
  }
  eyes.write(from, to);
  ElMessage.success(`已将${EYE_NAMES[from]}参数复制到${EYE_NAMES[to]}`);
  return true;
}
