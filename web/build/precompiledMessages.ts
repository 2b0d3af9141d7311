import { baseCompile } from '@intlify/message-compiler';
import type { Plugin } from 'vite';

// The shell and page message tables (src/i18n/lang, src/i18n/pages) are compiled into
// vue-i18n's message syntax trees when the app is built, so the shipped app formats them
// without carrying the message compiler (dropped through __INTLIFY_DROP_MESSAGE_COMPILER__).
// A message the compiler rejects stops the build instead of failing on screen.

const MESSAGE_FILE = /\/src\/i18n\/(lang|pages)\/[^/]+\.ts$/;

type Tree = { [key: string]: unknown };

function compileMessage(source: string, path: string): unknown {
  const problems: string[] = [];
  const { ast } = baseCompile(source, {
    jit: true,
    minify: true,
    location: false,
    onError: (error) => problems.push(error.message),
  });
  if (problems.length > 0) {
    throw new Error(`message ${path} ("${source}"): ${problems.join('; ')}`);
  }
  return ast;
}

/** A copy of a message table with every text replaced by its compiled syntax tree. */
export function compileTable(table: unknown, path = ''): unknown {
  if (typeof table === 'string') return compileMessage(table, path);
  if (Array.isArray(table)) return table.map((item, i) => compileTable(item, `${path}[${i}]`));
  if (table && typeof table === 'object') {
    return Object.fromEntries(
      Object.entries(table as Tree).map(([key, value]) => [
        key,
        compileTable(value, path ? `${path}.${key}` : key),
      ]),
    );
  }
  return table;
}

/**
 * Module text exporting the compiled tables of a message module's exports (the default
 * export and any named ones), given the module's JavaScript. The message files import
 * nothing, so their JavaScript is evaluated as it stands.
 */
export async function compileMessageModule(code: string): Promise<string> {
  const url = `data:text/javascript;base64,${Buffer.from(code).toString('base64')}`;
  const exports = (await import(url)) as Tree;
  return Object.entries(exports)
    .map(([name, table]) => {
      const text = JSON.stringify(compileTable(table));
      return name === 'default' ? `export default ${text};` : `export const ${name} = ${text};`;
    })
    .join('\n');
}

export function precompiledMessages(): Plugin {
  return {
    name: 'lanxi-precompiled-messages',
    apply: 'build',
    // After the TypeScript transform: the module is plain JavaScript by then.
    enforce: 'post',
    config: () => ({
      define: {
        __INTLIFY_DROP_MESSAGE_COMPILER__: 'true',
        __INTLIFY_PROD_DEVTOOLS__: 'false',
        __VUE_I18N_LEGACY_API__: 'false',
        __VUE_I18N_FULL_INSTALL__: 'false',
      },
    }),
    async transform(code, id) {
      if (!MESSAGE_FILE.test(id.split('?')[0])) return null;
      try {
        return { code: await compileMessageModule(code), map: null };
      } catch (error) {
        this.error(`${id}: ${(error as Error).message}`);
      }
    },
  };
}
