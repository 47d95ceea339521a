#pragma once
// The select-source window as a dialog: the heading, the table of scanners, the one-row
// protocol table beside it, and Cancel and OK. It is shown and hidden as the model window is;
// the buttons press the model's buttons, which end the modal session. Escape and the window's
// close button count as Cancel.

#include <QDialog>

#include "frontends/desktop/ModelListener.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace fbdesk {

class TableWidget;

struct SelectSourceParts {
  fb::ui::Window& window;
  fb::ui::TextField& heading;
  fb::ui::TableView& sources;
  fb::ui::TableView& protocol;
  fb::ui::Button& ok;
  fb::ui::Button& cancel;
};

class SelectSourceDialog final : public QDialog {
 public:
  explicit SelectSourceDialog(const SelectSourceParts& parts, QWidget* parent = nullptr);

  TableWidget* sourcesTable() const { return sources_; }
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void sync();
  fb::ui::Window& window_;
  fb::ui::Button& cancel_;
  TableWidget* sources_ = nullptr;
  ModelListener listener_;
};

}  // namespace fbdesk
