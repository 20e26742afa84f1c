#pragma once

// Makes every ArrowImage show itself to assistive technology as a button with
// a Press action, named by its accessible name ("Shift up"); the first call
// does it, the others nothing.
void installArrowImageAccessibility();
