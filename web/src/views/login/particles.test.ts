import { describe, expect, it } from 'vitest';
import {
  levelAlpha,
  linkAlpha,
  linkLevel,
  LINK_LEVELS,
  moveParticle,
  particleCount,
  seedParticles,
  type Particle,
} from './particles';

describe('particle background', () => {
  it.each([
    [1280, 720, 57],
    [1920, 1080, 110],
    [1200, 700, 52],
    [100, 100, 0],
  ])('%i × %i holds %i particles', (w, h, n) => {
    expect(particleCount(w, h)).toBe(n);
    expect(seedParticles(w, h)).toHaveLength(n);
  });

  it('seeds inside the canvas with bounded speed, radius and the five colours', () => {
    for (const random of [() => 0, () => 0.999999]) {
      const [p] = seedParticles(1280, 720, random);
      expect(p.x).toBeGreaterThanOrEqual(0);
      expect(p.x).toBeLessThan(1280);
      expect(Math.abs(p.vx)).toBeLessThanOrEqual(0.25);
      expect(p.r).toBeGreaterThanOrEqual(1);
      expect(p.r).toBeLessThan(3);
      expect(['#0e7ab8', '#5cc8f5']).toContain(p.color);
    }
  });

  const far = { x: -9999, y: -9999 };
  const particle = (over: Partial<Particle>): Particle => ({
    x: 50,
    y: 50,
    vx: 0,
    vy: 0,
    r: 2,
    color: '#0e7ab8',
    ...over,
  });

  it.each([
    ['moves by its velocity', { vx: 0.2, vy: -0.1 }, far, { x: 50.2, y: 49.9, vx: 0.2, vy: -0.1 }],
    ['bounces off the left edge', { x: 0.1, vx: -0.2 }, far, { vx: 0.2 }],
    ['bounces off the bottom edge', { y: 99.9, vy: 0.2 }, far, { vy: -0.2 }],
    ['is pushed away from a near mouse', {}, { x: 40, y: 50 }, { vx: 0.02, vy: 0 }],
    ['ignores a mouse 90 px or further', {}, { x: -40, y: 50 }, { vx: 0, vy: 0 }],
  ])('%s', (_name, start, mouse, expected) => {
    const p = particle(start);
    moveParticle(p, 100, 100, mouse);
    for (const [key, value] of Object.entries(expected)) {
      expect(p[key as keyof Particle]).toBeCloseTo(value as number, 9);
    }
  });

  it('caps the speed at 0.8, keeping the direction', () => {
    const p = particle({ vx: 3, vy: 4 });
    moveParticle(p, 1000, 1000, far);
    expect(Math.hypot(p.vx, p.vy)).toBeCloseTo(0.8, 9);
    expect(p.vx / p.vy).toBeCloseTo(0.75, 9);
  });

  it.each([
    [0, 0.35],
    [65, 0.175],
    [130, 0],
    [200, 0],
  ])('a link %i px long has opacity %f', (d, alpha) => {
    expect(linkAlpha(d)).toBeCloseTo(alpha, 9);
  });

  it('draws each link within half an opacity level of its exact opacity, none from 130 px', () => {
    const halfLevel = 0.35 / LINK_LEVELS / 2;
    for (let d = 0; d < 130; d += 0.37) {
      const level = linkLevel(d);
      expect(level).toBeGreaterThanOrEqual(0);
      expect(level).toBeLessThan(LINK_LEVELS);
      expect(Math.abs(levelAlpha(level) - linkAlpha(d))).toBeLessThanOrEqual(halfLevel + 1e-12);
    }
    expect([130, 131, 500].map(linkLevel)).toEqual([-1, -1, -1]);
  });
});
