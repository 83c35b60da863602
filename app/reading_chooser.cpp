// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app/reading_chooser.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "app/qt_text.h"
#include "engine/pinyin_chooser.h"
#include "engine/texts.h"
#include "ui_reading_chooser.h"
#include "util/text_utils.h"

reading_chooser::reading_chooser(const zzh::reading_question& question, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::reading_chooser>()) {
  ui->setupUi(this);
  // No frame from the window manager: the dialog's own title bar shows the title and nothing else,
  // so the button is the only way out.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(size());
  QPalette title_palette = ui->title_label->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    title_palette.setColor(group, QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    title_palette.setColor(group, QPalette::WindowText,
                           palette().color(QPalette::Active, QPalette::HighlightedText));
  }
  ui->title_label->setPalette(title_palette);
  ui->title_label->setText(windowTitle());
  connect(this, &QWidget::windowTitleChanged, ui->title_label, &QLabel::setText);
  ui->title_label->installEventFilter(this);
  connect(ui->choose_button, &QPushButton::clicked, this, &reading_chooser::select_reading);
  // The double-click has already made the item current; the press of the button is posted, so the
  // dialog closes from the event loop exactly as for a click.
  connect(ui->reading_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    ui->reading_list->setCurrentItem(item);
    QMetaObject::invokeMethod(ui->choose_button, &QPushButton::click, Qt::QueuedConnection);
  });

  for (const auto& reading : question.readings) ui->reading_list->addItem(to_qstring(reading));
  setWindowTitle(to_qstring(zzh::texts::chooser_title(question.surname)));
  // The usual reading is preselected (the first when the question names none), so Enter takes the
  // reading a cataloguer expects.
  if (ui->reading_list->count() > 0) {
    const std::size_t usual = question.usual_reading_index;
    ui->reading_list->setCurrentRow(usual < static_cast<std::size_t>(ui->reading_list->count()) ? static_cast<int>(usual) : 0);
  }

  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

reading_chooser::~reading_chooser() = default;

std::u16string reading_chooser::choose(const zzh::reading_question& question, QWidget* parent) {
  reading_chooser dialog(question, parent);
  dialog.exec();
  return dialog.chosen();
}

void reading_chooser::reject() {
  m_chosen.clear();
  QDialog::reject();
}

void reading_chooser::keyPressEvent(QKeyEvent* event) {
  // Esc is the cancel key of the one button, which is also the default: it hands back the selected
  // reading rather than dismissing the dialog without one.
  if (event->matches(QKeySequence::Cancel)) {
    ui->choose_button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void reading_chooser::changeEvent(QEvent* event) {
  // There is no minimise box, but a window manager may still minimise the dialog (openbox offers it
  // in its keyboard window menu) and would hide the main window with it, leaving a modal dialog
  // that cannot be seen: both come back at once.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
          setWindowState(windowState() & ~Qt::WindowMinimized);
          activateWindow();
        },
        Qt::QueuedConnection);
  }
  QDialog::changeEvent(event);
}

bool reading_chooser::eventFilter(QObject* watched, QEvent* event) {
  // Dragging the title bar moves the dialog, as the window manager's own title bar would.
  if (watched == ui->title_label && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle()) {
    windowHandle()->startSystemMove();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void reading_chooser::paintEvent(QPaintEvent* event) {
  // The border that the window manager's frame would have drawn.
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Shadow));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void reading_chooser::select_reading() {
  const QList<QListWidgetItem*> selected = ui->reading_list->selectedItems();
  m_chosen = selected.isEmpty() ? std::u16string() : to_u16(selected.front()->text());
  accept();
}
