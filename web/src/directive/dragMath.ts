/** How far an element may move each way before it leaves the visible page. */
export interface Room {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export function roomOf(rect: DOMRect, viewWidth: number, viewHeight: number): Room {
  return {
    left: rect.left,
    right: viewWidth - rect.right,
    top: rect.top,
    bottom: viewHeight - rect.bottom,
  };
}

/** Reads a style offset; a percentage is taken against `whole`, "auto" as 0. */
export function offsetPx(style: string, whole: number): number {
  if (style.endsWith('%')) return (whole * parseFloat(style)) / 100;
  const px = parseFloat(style);
  return Number.isNaN(px) ? 0 : px;
}

/** The element's new left/top after the pointer moved by (dx, dy), kept inside the page. */
export function dragTo(
  start: { left: number; top: number },
  room: Room,
  dx: number,
  dy: number,
): { left: number; top: number } {
  const x = Math.min(Math.max(dx, -room.left), room.right);
  const y = Math.min(Math.max(dy, -room.top), room.bottom);
  return { left: start.left + x, top: start.top + y };
}
