import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, resolve } from 'node:path';
import ExcelJS from 'exceljs';
import JSZip from 'jszip';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { packWorkbooks } from './archive';
import { buildPartnerWorkbooks } from './workbook';

// These tests write real workbooks and archives (and start extractors): allow a loaded machine
// more than the default five seconds.
vi.setConfig({ testTimeout: 60_000 });

const work = mkdtempSync(join(tmpdir(), 'lanxi-partner-zip-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** Every file below `dir`, as paths relative to it. */
function filesBelow(dir: string): string[] {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile())
    .map((e) => relative(dir, join(e.parentPath, e.name)));
}

describe('partner zip from hostile institution names', () => {
  it.each([
    ['unzip', (zip: string, to: string) => execFileSync('unzip', ['-q', zip, '-d', to])],
    [
      "Python's zipfile",
      (zip: string, to: string) =>
        execFileSync('python3', [
          '-c',
          'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
          zip,
          to,
        ]),
    ],
  ])('extracts entirely inside the target folder with %s', async (tool, extract) => {
    const names = ['../../evil', 'a/b', '..\\..\\win', '/abs', 'C:x'];
    const orders = names.map((fittingInstitution, id) => ({
      id,
      fittingInstitution,
      customerName: '许诺',
      hasRightEye: 1,
      rightEyeLensType: '普通常规片',
    }));
    const files = await Promise.all(
      buildPartnerWorkbooks(ExcelJS, orders, '2026-12-13').map(async (f) => ({
        fileName: f.fileName,
        bytes: new Uint8Array(await f.workbook.xlsx.writeBuffer()),
      })),
    );
    const archive = await packWorkbooks(JSZip, files, '2026-12-13');
    const base = join(work, tool.replace(/\W/g, ''));
    const target = join(base, 'deep', 'target');
    mkdirSync(target, { recursive: true });
    const zipPath = join(base, archive.name);
    writeFileSync(zipPath, archive.bytes);

    extract(zipPath, target);

    const inside = filesBelow(target);
    expect(inside.sort()).toEqual(files.map((f) => f.fileName).sort());
    // Entries sit at the root, and nothing landed beside or above the target.
    expect(inside.every((p) => !p.includes('/') && resolve(target, p).startsWith(target))).toBe(
      true,
    );
    expect(filesBelow(base).sort()).toEqual(
      [archive.name, ...inside.map((p) => join('deep', 'target', p))].sort(),
    );
    expect(Object.keys((await JSZip.loadAsync(archive.bytes)).files)).toHaveLength(names.length);
  });
});
