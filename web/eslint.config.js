import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import vue from 'eslint-plugin-vue';
import prettier from 'eslint-config-prettier';

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'test-results/**', 'public/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...vue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
  },
  {
    rules: {
      'vue/multi-word-component-names': 'off',
      // Route names double as component names (pages are cached by name) and come from the
      // server's menu in lowerCamel, e.g. loginIndex, personals.
      'vue/component-definition-name-casing': 'off',
    },
  },
  {
    // vue-tsc checks names in .vue files; typescript-eslint advises no-undef off for TypeScript.
    files: ['**/*.vue'],
    rules: { 'no-undef': 'off' },
  },
  prettier,
);
