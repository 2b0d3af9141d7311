// The drifting particle network behind the sign-in card.

export interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  r: number;
  color: string;
}

export const PARTICLE_COLORS = ['#0e7ab8', '#1296d8', '#36b3e6', '#4a8dff', '#5cc8f5'];
const MAX_PARTICLES = 110;
const AREA_PER_PARTICLE = 16_000;
const PUSH_RADIUS = 90;
const PUSH = 0.02;
const MAX_SPEED = 0.8;
export const LINK_DISTANCE = 130;

/** One particle per 16,000 px² of window, at most 110. */
export function particleCount(width: number, height: number): number {
  return Math.min(MAX_PARTICLES, Math.floor((width * height) / AREA_PER_PARTICLE));
}

export function seedParticles(
  width: number,
  height: number,
  random: () => number = Math.random,
): Particle[] {
  return Array.from({ length: particleCount(width, height) }, () => ({
    x: random() * width,
    y: random() * height,
    vx: random() * 0.5 - 0.25,
    vy: random() * 0.5 - 0.25,
    r: 1 + random() * 2,
    color: PARTICLE_COLORS[Math.floor(random() * PARTICLE_COLORS.length)],
  }));
}

/** Moves one particle a frame: bounce at the edges, pushed away by a near mouse, speed capped. */
export function moveParticle(
  p: Particle,
  width: number,
  height: number,
  mouse: { x: number; y: number },
): void {
  p.x += p.vx;
  p.y += p.vy;
  if (p.x < 0 || p.x > width) p.vx = -p.vx;
  if (p.y < 0 || p.y > height) p.vy = -p.vy;
  const dx = p.x - mouse.x;
  const dy = p.y - mouse.y;
  const d = Math.hypot(dx, dy);
  if (d > 0.01 && d < PUSH_RADIUS) {
    p.vx += (dx / d) * PUSH;
    p.vy += (dy / d) * PUSH;
  }
  const speed = Math.hypot(p.vx, p.vy);
  if (speed > MAX_SPEED) {
    p.vx *= MAX_SPEED / speed;
    p.vy *= MAX_SPEED / speed;
  }
}

/** Opacity of the line between two particles d apart (0 at and beyond the link distance). */
export function linkAlpha(d: number): number {
  return d < LINK_DISTANCE ? (1 - d / LINK_DISTANCE) * 0.35 : 0;
}

/**
 * Links are drawn in this many opacity levels, one path per level and frame, instead of one
 * stroke per link: the opacity of a link is off by at most half a level (0.011).
 */
export const LINK_LEVELS = 16;

/** The opacity level (0 … LINK_LEVELS − 1) of a link d px long; −1 when no link is drawn. */
export function linkLevel(d: number): number {
  if (d >= LINK_DISTANCE) return -1;
  return Math.min(LINK_LEVELS - 1, Math.floor((1 - d / LINK_DISTANCE) * LINK_LEVELS));
}

/** The opacity every link of a level is drawn with: the middle of the level's range. */
export function levelAlpha(level: number): number {
  return ((level + 0.5) / LINK_LEVELS) * 0.35;
}
