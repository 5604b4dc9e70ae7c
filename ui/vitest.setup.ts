import { configure } from '@testing-library/react';

// Waiting for a screen to settle (a file read, a chain of calls) can take well
// over a second on a loaded machine; every test file gets the same allowance.
configure({ asyncUtilTimeout: 5000 });

// A browser takes the focus away from a control that turns disabled (the page
// body then holds it); jsdom leaves it where it was, which would hide focus
// that a busy button loses. jsdom's blur ignores a disabled control, so the
// control is enabled for the length of the blur.
new MutationObserver((records) => {
  for (const { target } of records) {
    const control = target as HTMLButtonElement;
    if (control !== document.activeElement || !control.disabled) continue;
    control.disabled = false;
    control.blur();
    control.disabled = true;
  }
}).observe(document, { attributes: true, attributeFilter: ['disabled'], subtree: true });
