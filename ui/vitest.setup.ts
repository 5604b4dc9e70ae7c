import { configure } from '@testing-library/react';

// Waiting for a screen to settle (a file read, a chain of calls) can take well
// over a second on a loaded machine; every test file gets the same allowance.
configure({ asyncUtilTimeout: 5000 });
