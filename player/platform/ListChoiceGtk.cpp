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
