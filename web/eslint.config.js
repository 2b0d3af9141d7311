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
    // A caught failure is reported with reportFailure(error, text), which stays silent once
    // the session has ended (the request client's expiry alert is then the only reaction), in a
    // catch block or a promise's catch callback alike.
    files: ['src/**/*.ts', 'src/**/*.vue'],
    ignores: ['src/utils/request.ts', '**/*.test.ts'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector:
            "CatchClause CallExpression[callee.object.name='ElMessage'][callee.property.name='error']",
          message: 'Report a caught failure with reportFailure(error, text) from @/utils/request.',
        },
        {
          selector:
            "CallExpression[callee.property.name='catch'] > :function CallExpression[callee.object.name='ElMessage'][callee.property.name='error']",
          message: 'Report a caught failure with reportFailure(error, text) from @/utils/request.',
        },
      ],
    },
  },
  {
    // vue-tsc checks names in .vue files; typescript-eslint advises no-undef off for TypeScript.
    files: ['**/*.vue'],
    rules: { 'no-undef': 'off' },
  },
  prettier,
);
