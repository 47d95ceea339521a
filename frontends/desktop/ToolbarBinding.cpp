/*
 * Mirrors a model toolbar in a QToolBar, one binding for each item. A binding builds its widgets
 * once according to the kind of item, then copies label, tooltip, image and enabled state whenever
 * the item reports a change. A change of the item list replaces all bindings: the old ones are
 * detached from the bar at once but destroyed later through retired_, since the change may come
 * from inside a press of one of them.
 */
#include "frontends/desktop/ToolbarBinding.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "frontends/desktop/ControlBindings.h"

namespace fbdesk {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

constexpr int kIconSize = 32;

// The picture at 1x with its 2x and 3x drawings beside it ("Scan@2x.png"), so that a scaled
// screen gets sharp pixels rather than a blown-up 32-pixel picture.
QIcon iconFromFile(const QString& path) {
  QIcon icon;
  if (path.isEmpty()) return icon;
  icon.addFile(path, QSize(kIconSize, kIconSize));
  const qsizetype dot = path.lastIndexOf('.');
  // A dot in a folder's name is no extension: in "icons.d/Scan" it lies before the slash, so no
  // larger drawings are looked for. The same test covers a path with neither.
  if (dot <= path.lastIndexOf('/')) return icon;
  for (int scale : {2, 3}) {
    const QString larger = path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
    if (QFileInfo::exists(larger)) icon.addFile(larger, QSize(kIconSize, kIconSize) * scale);
  }
  return icon;
}

// The label under a control, in the size and colour of the buttons' labels.
QLabel* controlLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

}  // namespace

ToolbarItemBinding::ToolbarItemBinding(std::shared_ptr<fb::ui::ToolbarItem> item, QToolBar& bar)
    : item_(std::move(item)), bar_(bar) {
  const std::string& id = item_->itemIdentifier();
  // Separators and spaces return before the listener is set, so sync() does not run for them.
  if (id == fb::ui::kToolbarSeparatorItemIdentifier) {
    action_ = bar_.addSeparator();
    return;
  }
  if (id == fb::ui::kToolbarSpaceItemIdentifier ||
      id == fb::ui::kToolbarFlexibleSpaceItemIdentifier) {
    auto* space = new QWidget(&bar_);
    if (id == fb::ui::kToolbarFlexibleSpaceItemIdentifier)
      space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
      space->setFixedWidth(kIconSize);
    holder_ = space;
    action_ = bar_.addWidget(space);
    return;
  }
  if (fb::ui::View* view = item_->view()) {
    // A control with its label under it.
    auto* holder = new QWidget(&bar_);
    holder->setObjectName(qs(item_->name()));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(6, 2, 6, 0);
    layout->setSpacing(2);
    QWidget* control = nullptr;
    if (auto* combo = dynamic_cast<fb::ui::ComboBox*>(view))
      control = new ComboBoxWidget(*combo, holder);
    else if (auto* field = dynamic_cast<fb::ui::TextField*>(view))
      control = new TextFieldWidget(*field, holder);
    if (control) layout->addWidget(control, 0, Qt::AlignVCenter);
    label_ = controlLabel(holder);
    layout->addWidget(label_);
    holder_ = holder;
    action_ = bar_.addWidget(holder);
    // The save-folder field takes the room that is left.
    if (dynamic_cast<fb::ui::TextField*>(view))
      holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else {
    auto* button = new QToolButton(&bar_);
    button->setObjectName(qs(item_->name()));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    // The keyboard reaches every command with Tab (Space presses it); a click leaves the focus
    // where it was.
    button->setFocusPolicy(Qt::TabFocus);
    // The lambda holds a plain pointer; item_ keeps the model item alive as long as the binding.
    fb::ui::ToolbarItem* raw = item_.get();
    QObject::connect(button, &QToolButton::clicked, button, [raw] { raw->press(); });
    button_ = button;
    action_ = bar_.addWidget(button);
  }
  listener_ = ModelListener(*item_, [this](fb::ui::Object&, fb::ui::Property) { sync(); });
  sync();
}

ToolbarItemBinding::~ToolbarItemBinding() {
  // The listener goes first, so that no notice reaches sync() while the widgets are being given
  // up. The QPointers are null for what the bar has already deleted, and label_ needs no delete of
  // its own because it is a child of holder_.
  listener_.reset();
  detach();
  if (action_) action_->deleteLater();
  if (holder_) holder_->deleteLater();
  if (button_) button_->deleteLater();
}

void ToolbarItemBinding::detach() {
  // Runs twice for a replaced item, from rebuild() and from the destructor; the second removal
  // finds nothing to remove.
  if (action_) bar_.removeAction(action_);
}

void ToolbarItemBinding::sync() {
  const bool enabled = item_->isEnabled();
  if (button_) {
    button_->setText(qs(item_->label()));
    button_->setToolTip(qs(item_->toolTip()));
    // The picture files are looked up only when the path changes, not for every change of label or
    // state.
    if (item_->imagePath() != iconPath_) {
      iconPath_ = item_->imagePath();
      button_->setIcon(iconFromFile(qs(iconPath_)));
    }
    button_->setEnabled(enabled);
  }
  if (label_) {
    label_->setText(qs(item_->label()));
    label_->setEnabled(enabled);
  }
  if (holder_ && item_->view()) {
    holder_->setToolTip(qs(item_->toolTip()));
    // The item's control follows the item's enabled state as well as its own.
    holder_->setEnabled(enabled);
  }
}

ToolbarBinding::ToolbarBinding(fb::ui::Toolbar& toolbar, QToolBar& bar)
    : toolbar_(toolbar), bar_(bar) {
  bar_.setObjectName(qs(toolbar_.name()));
  bar_.setMovable(false);
  bar_.setFloatable(false);
  bar_.setIconSize(QSize(kIconSize, kIconSize));
  bar_.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar_.setContextMenuPolicy(Qt::PreventContextMenu);
  listener_ = ModelListener(toolbar_, [this](fb::ui::Object&, fb::ui::Property property) {
    if (property == fb::ui::Property::items) rebuild();
    if (property == fb::ui::Property::visible) bar_.setVisible(toolbar_.isVisible());
  });
  rebuild();
}

ToolbarBinding::~ToolbarBinding() {
  listener_.reset();
  items_.clear();
}

void ToolbarBinding::rebuild() {
  // Old items must leave the bar before new ones are appended, or both would be shown until the
  // event loop runs. add() leaves items_ empty for refilling.
  for (auto& item : items_) item->detach();
  retired_.add(std::move(items_));
  identifiers_.clear();
  for (const auto& item : toolbar_.items()) {
    items_.push_back(std::make_unique<ToolbarItemBinding>(item, bar_));
    // Kept in step with items_: buttonFor() finds the position here and takes the binding at the
    // same index.
    identifiers_.push_back(item->itemIdentifier());
  }
}

QToolButton* ToolbarBinding::buttonFor(const std::string& identifier) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (identifiers_[i] == identifier) return items_[i]->button();
  return nullptr;
}

}  // namespace fbdesk
