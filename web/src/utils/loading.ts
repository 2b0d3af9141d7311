import { nextTick } from 'vue';

const ID = 'loading-next';
let shown = false;

// Styled from here: the overlay appears before any style sheet of the application has loaded.
// The rules are a constructed style sheet, not a <style> element, which the page's
// Content-Security-Policy refuses.
// It stacks just beneath Element Plus's layers (toasts, alerts, the screen lock start at 2000):
// a failed menu refresh leaves it up, and its toast or session-expiry alert must stay usable.
const CSS = `
#${ID}{position:fixed;inset:0;z-index:1999;display:flex;align-items:center;justify-content:center;background:var(--el-color-white,#fff)}
#${ID} .loading-next-box{display:grid;grid-template-columns:repeat(3,1fr);gap:2px;width:80px;height:80px}
#${ID} .loading-next-box i{background:var(--el-color-primary,#409eff);animation:loading-next 1.2s infinite ease-in-out}
#${ID} .loading-next-box i:nth-child(3n+2){animation-delay:.1s}
#${ID} .loading-next-box i:nth-child(3n){animation-delay:.2s}
@keyframes loading-next{0%,70%,100%{transform:scale3d(1,1,1)}35%{transform:scale3d(0,0,1)}}`;

let sheet: CSSStyleSheet | undefined;

function adoptStyles(): void {
  if (!sheet) {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(CSS);
  }
  if (!document.adoptedStyleSheets.includes(sheet)) {
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  }
}

/** The full-window loading overlay shown while routes are built and after sign-in. */
export const NextLoading = {
  start(): void {
    shown = true;
    if (document.getElementById(ID)) return;
    adoptStyles();
    const layer = document.createElement('div');
    layer.id = ID;
    layer.innerHTML = `<div class="loading-next-box">${'<i></i>'.repeat(9)}</div>`;
    document.body.insertBefore(layer, document.body.firstChild);
  },
  done(): void {
    nextTick(() => document.getElementById(ID)?.remove());
  },
  /** Whether the overlay has been shown during this page load. */
  wasShown(): boolean {
    return shown;
  },
};
