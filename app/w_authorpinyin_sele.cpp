// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app/w_authorpinyin_sele.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "app/qt_text.h"
#include "engine/pinyin_chooser.h"
#include "engine/session.h"
#include "ui_w_authorpinyin_sele.h"
#include "util/text_utils.h"

w_authorpinyin_sele::w_authorpinyin_sele(const std::optional<zzh::reading_question>& question,
                                         QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::w_authorpinyin_sele>()) {
  ui->setupUi(this);
  // No frame from the window manager: the dialog's own title bar shows the title and nothing else,
  // so the button is the only way out.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(size());
  QPalette title_palette = ui->st_title->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    title_palette.setColor(group, QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    title_palette.setColor(group, QPalette::WindowText, palette().color(QPalette::Active, QPalette::HighlightedText));
  }
  ui->st_title->setPalette(title_palette);
  ui->st_title->setText(windowTitle());
  connect(this, &QWidget::windowTitleChanged, ui->st_title, &QLabel::setText);
  ui->st_title->installEventFilter(this);
  connect(ui->cb_1, &QPushButton::clicked, this, &w_authorpinyin_sele::select_reading);
  // The double-click has already made the item current; the press of the button is posted, so the
  // dialog closes from the event loop exactly as for a click.
  connect(ui->lb_1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    ui->lb_1->setCurrentItem(item);
    QMetaObject::invokeMethod(ui->cb_1, &QPushButton::click, Qt::QueuedConnection);
  });

  if (question) {
    for (const auto& reading : question->readings) ui->lb_1->addItem(to_qstring(reading));
    setWindowTitle(to_qstring(zzh::texts::chooser_title(question->surname)));
  }
  if (ui->lb_1->count() > 0) ui->lb_1->setCurrentRow(0);

  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

w_authorpinyin_sele::~w_authorpinyin_sele() = default;

std::u16string w_authorpinyin_sele::choose(const std::optional<zzh::reading_question>& question,
                                           QWidget* parent) {
  w_authorpinyin_sele dialog(question, parent);
  dialog.exec();
  return dialog.chosen();
}

void w_authorpinyin_sele::reject() {
  m_chosen.clear();
  QDialog::reject();
}

void w_authorpinyin_sele::keyPressEvent(QKeyEvent* event) {
  // Esc is the cancel key of the one button, which is also the default: it hands back the selected
  // reading rather than dismissing the dialog without one.
  if (event->matches(QKeySequence::Cancel)) {
    ui->cb_1->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void w_authorpinyin_sele::changeEvent(QEvent* event) {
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

bool w_authorpinyin_sele::eventFilter(QObject* watched, QEvent* event) {
  // Dragging the title bar moves the dialog, as the window manager's own title bar would.
  if (watched == ui->st_title && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle()) {
    windowHandle()->startSystemMove();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void w_authorpinyin_sele::paintEvent(QPaintEvent* event) {
  // The border that the window manager's frame would have drawn.
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Shadow));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void w_authorpinyin_sele::select_reading() {
  const QList<QListWidgetItem*> selected = ui->lb_1->selectedItems();
  m_chosen = selected.isEmpty() ? std::u16string() : to_u16(selected.front()->text());
  accept();
}
