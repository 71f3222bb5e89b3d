#pragma once

#include <string>

class wxWindow;
typedef struct _GtkWidget GtkWidget;

// What assistive technology (a screen reader on the desktop's accessibility bus) is told about a widget, beside
// what it reads from the widget itself. Nothing that shows on screen changes.

// The name a screen reader says for the widget; an empty name leaves the widget's own.
void SetAccessibleName(GtkWidget* widget, const std::string& utf8);

// Makes a list (a tree view) answer a reader's question for the headers of a row or a column with no headers rather
// than with nothing: the desktop's accessibility bridge frees the nothing it gets, and a critical warning goes to the
// console on every move in a list while a screen reader runs.
void AnswerHeaderQueriesOfLists(GtkWidget* treeView);

// Exposes a window's own area, which holds the keyboard focus while none of its controls does, as no control of its
// own (a filler), described by the hint: a reader says the hint rather than an empty "panel".
void ExposeAsWindowArea(GtkWidget* area, const std::string& hintUtf8);

// Exposes the widget that holds an embedded view (a web view's scrolled window, which is what takes the focus) as an
// embedded component named as the view is, rather than as a nameless scroll pane.
void ExposeAsEmbedded(GtkWidget* holder, const std::string& nameUtf8);

// Exposes a dialog as an alert, named by its caption and described by its message, as message boxes are.
void ExposeAsAlert(wxWindow& dialog, const std::string& captionUtf8, const std::string& messageUtf8);

// Says the text to a screen reader at once, wherever the focus is, as a notification of the window that the widget
// is in: an object of the window's own, out of sight, that the reader sees come up.
void AnnounceToScreenReaders(wxWindow& widget, const std::string& utf8);
