// A choice that may hold thousands of items: it drops them down as a scrolled
// list, and its button measures only the item it shows. The toolkit's usual
// drop-down is a menu that, each time it is measured, looks every item up
// among all the others, and a button that measures every item: with 10,000
// items that took minutes.
#pragma once

class wxChoice;

// Call right after the choice is created, before items go in.
void ShowChoiceAsList(wxChoice *choice);

// Picking the item the choice shows sends the selection event too (the
// toolkit sends none for it): while the list is down the choice shows no
// item, and when nothing was picked it shows the former one again.
void SendEveryPick(wxChoice *choice);
