#include "platform/ListChoice.h"

#include <gtk/gtk.h>
#include <wx/choice.h>

void ShowChoiceAsList(wxChoice *choice)
{
    GtkWidget *combo = GTK_WIDGET(choice->GetHandle());
    if (!GTK_IS_COMBO_BOX(combo))
        return;
    GtkCssProvider *provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, "* { -GtkComboBox-appears-as-list: 1; }", -1,
                                    nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(combo),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    // The combo box picks its drop-down when its style is updated: now, not at
    // its first drawing, which may come after the items went into a menu.
    g_signal_emit_by_name(combo, "style-updated");
    GtkWidget *shown = gtk_bin_get_child(GTK_BIN(combo));
    if (GTK_IS_CELL_VIEW(shown))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
}

namespace {

constexpr const char kShownKey[] = "lyr-shown-before-drop";

void onPopupShown(GObject *combo, GParamSpec *, gpointer data)
{
    auto *choice = static_cast<wxChoice *>(data);
    gboolean down = FALSE;
    g_object_get(combo, "popup-shown", &down, nullptr);
    if (down) {
        // Kept as index + 1: no data at all reads as none.
        g_object_set_data(combo, kShownKey, GINT_TO_POINTER(choice->GetSelection() + 1));
        choice->SetSelection(wxNOT_FOUND); // sends no event
        return;
    }
    const int before = GPOINTER_TO_INT(g_object_get_data(combo, kShownKey)) - 1;
    // The toolkit takes the pick after the list went up: look once it is done.
    choice->CallAfter([choice, before] {
        if (choice->GetSelection() == wxNOT_FOUND && before != wxNOT_FOUND &&
            before < static_cast<int>(choice->GetCount()))
            choice->SetSelection(before);
    });
}

} // namespace

void SendEveryPick(wxChoice *choice)
{
    GtkWidget *combo = GTK_WIDGET(choice->GetHandle());
    if (GTK_IS_COMBO_BOX(combo))
        g_signal_connect(combo, "notify::popup-shown", G_CALLBACK(onPopupShown), choice);
}
