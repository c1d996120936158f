// A choice that may hold thousands of items: it drops them down as a scrolled
// list, and its button measures only the item it shows. The toolkit's usual
// drop-down is a menu that, each time it is measured, looks every item up
// among all the others, and a button that measures every item: with 10,000
// items that took minutes.
#pragma once

class wxChoice;

// Call right after the choice is created, before items go in.
void ShowChoiceAsList(wxChoice *choice);
