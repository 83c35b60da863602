// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app/w_authornumber_get.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/qt_text.h"
#include "app/svg_icon.h"
#include "app/w_authorpinyin_sele.h"
#include "data/data_location.h"
#include "ui_w_authornumber_get.h"
#include "util/text_utils.h"

namespace {

// A modal box with one OK button; returns when the user has dismissed it. The boxes of the
// start-up have no parent: the window is not shown yet, and they centre on the screen.
void show_box(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  if (title.isEmpty()) {
    // Qt would fill an empty title bar with the program's name; a blank keeps it empty on screen
    // while the box's own title stays the empty text.
    box.winId();
    box.windowHandle()->setTitle(QStringLiteral(" "));
  }
  box.exec();
}

// CJK fonts on Linux set their lines further apart than the fonts the layout was drawn for. The
// introduction has no scroll bar, so its lines move closer together until the text fits.
void fit_without_scrolling(QTextEdit* edit) {
  QTextDocument* document = edit->document();
  document->setTextWidth(edit->contentsRect().width());
  for (int percent = 95; percent >= 75 && document->size().height() > edit->contentsRect().height();
       percent -= 5) {
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
  }
}

// A label as tall as the layout allows may still be shorter than a line of its font (a CJK
// fallback font, say), which would cut off the underline of a link or mnemonic: such a label grows
// about its centre.
void fit_line_height(QLabel* label) {
  const int needed = label->sizeHint().height();
  if (needed <= label->height()) return;
  QRect area = label->geometry();
  area.adjust(0, -(needed - area.height()) / 2, 0, 0);
  area.setHeight(needed);
  label->setGeometry(area);
}

void centre_on_screen(QWidget* window) {
  if (const QScreen* screen = window->screen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace

w_authornumber_get::w_authornumber_get(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::w_authornumber_get>()) {
  ui->setupUi(this);
  setWindowTitle(to_qstring(zzh::texts::window_title));
  // Title bar with system menu and minimise box, no maximise box; the size never changes. Until the
  // window manager has framed the window, the client area takes the whole outer size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  m_outer_size = size();
  setFixedSize(m_outer_size);

  QPalette number_palette = ui->sle_2->palette();
  number_palette.setColor(QPalette::Base, QColor(192, 192, 192));
  ui->sle_2->setPalette(number_palette);
  // The copy button lies over the right end of the number field; keep the text clear of it.
  ui->sle_2->setTextMargins(0, 0, ui->pb_1->width(), 0);
  ui->pb_1->raise();
  ui->pb_1->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), svg_icon(copy_icon_resource)));

  // ln_1 over ln_2, grey over white: one etched separator.
  for (const auto& [line, colour] : {std::pair{ui->ln_1, QColor(128, 128, 128)}, std::pair{ui->ln_2, QColor(Qt::white)}}) {
    QPalette line_palette = line->palette();
    line_palette.setColor(QPalette::Window, colour);
    line->setPalette(line_palette);
  }

  for (QLabel* label : {ui->st_1, ui->st_2, ui->shl_1}) fit_line_height(label);
  ui->cb_1->setDefault(true);
  ui->mle_1->setPlainText(to_qstring(zzh::texts::first_notice));
  ui->sle_1->setMaxLength(static_cast<int>(zzh::name_entry_limit));
  ui->sle_1->installEventFilter(this);
  ui->sle_2->installEventFilter(this);

  connect(ui->cb_1, &QPushButton::clicked, this, &w_authornumber_get::compute);
  connect(ui->pb_1, &QToolButton::clicked, this, &w_authornumber_get::copy_number);
  connect(ui->shl_1, &QLabel::linkActivated, this, &w_authornumber_get::open_guide);
  // A QWidget window has no default button of its own: Enter anywhere in it presses cb_1.
  auto* enter = new QShortcut(this);
  enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  connect(enter, &QShortcut::activated, ui->cb_1, &QPushButton::click);
}

w_authornumber_get::~w_authornumber_get() = default;

bool w_authornumber_get::start(const zzh::data_files& files) {
  // The start-up's boxes, modal, in the order the loading reports them.
  const zzh::startup_sink show_message = [](const zzh::startup_message& message) {
    switch (message.what) {
      case zzh::startup_message::kind::missing_container:
        show_box(QMessageBox::Critical,
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName() + to_qstring(message.title),
                 to_qstring(message.text));
        break;
      case zzh::startup_message::kind::warning:
        show_box(QMessageBox::Warning, to_qstring(message.title), to_qstring(message.text));
        break;
      case zzh::startup_message::kind::empty_table:
        show_box(QMessageBox::Information, QString(), to_qstring(message.text));
        break;
    }
  };
  // The container is decoded in memory: nothing is written anywhere.
  zzh::load_result loaded = zzh::load_tables(files, show_message);
  if (loaded.container_missing) {
    close();
    return false;
  }
  m_session = std::make_unique<zzh::session>(std::move(loaded.tables));
  // A library's own table (or a damaged one) is named before the first request, so that no one
  // takes its numbers for those of the shipped table.
  const std::u16string table = zzh::table_in_use_text(m_session->tables().source());
  if (!table.empty()) ui->mle_1->setPlainText(to_qstring(table) + "\r\n" + ui->mle_1->toPlainText());

  ui->mle_2->setPlainText(to_qstring(zzh::texts::introduction));
  fit_without_scrolling(ui->mle_2);

  centre_on_screen(this);
  show();
  ui->sle_1->setFocus(Qt::OtherFocusReason);
  return true;
}

void w_authornumber_get::closeEvent(QCloseEvent* event) {
  m_session.reset();
  event->accept();
}

bool w_authornumber_get::eventFilter(QObject* watched, QEvent* event) {
  // Whichever way the name or number field gets the focus (Tab, mouse, mnemonic, after a request),
  // its whole text is selected. Deferred, because a mouse press places the cursor after FocusIn.
  if (event->type() == QEvent::FocusIn && (watched == ui->sle_1 || watched == ui->sle_2)) {
    QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
  }
  return QWidget::eventFilter(watched, event);
}

void w_authornumber_get::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fit_outer_size();
}

void w_authornumber_get::moveEvent(QMoveEvent* event) {
  // A window manager that frames the window after it has been shown moves the client area into the
  // frame: only then is the frame's size known.
  QWidget::moveEvent(event);
  fit_outer_size();
}

void w_authornumber_get::fit_outer_size() {
  // The layout's size is the outer one, so the client area is what the frame leaves inside it.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize client = m_outer_size - frame;
  if (client == size() || client.isEmpty()) return;
  setFixedSize(client);
  // The whole frame opens centred, as it would have with the right client size from the start.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - QPoint(m_outer_size.width() / 2, m_outer_size.height() / 2));
}

void w_authornumber_get::compute() {
  if (!m_session) return;
  const zzh::question_chooser chooser = [this](const zzh::reading_question& question) {
    return w_authorpinyin_sele::choose(question, this);
  };
  // The name goes to the engine exactly as typed: trimming and the empty name are its business.
  const zzh::number_result result = m_session->number(to_u16(ui->sle_1->text()), chooser);
  ui->sle_2->setText(to_qstring(result.number));
  ui->mle_1->setPlainText(to_qstring(zzh::display_process_text(result.process)));
  // Ready for the next name: typing replaces the previous one.
  ui->sle_1->setFocus(Qt::OtherFocusReason);
  ui->sle_1->selectAll();
}

void w_authornumber_get::copy_number() { QGuiApplication::clipboard()->setText(ui->sle_2->text()); }

void w_authornumber_get::open_guide(const QString& link) {
  // The guide ships with the data files and is found the same way; the program has no web site.
  const auto lfolders = zzh::data_folders(zzh::program_folder(), zzh::data_environment::current());
  const auto lguide = zzh::find_data_file(lfolders, zzh::path_from_u16(to_u16(link)));
  const auto native = [](const std::filesystem::path& path) {
    return QDir::toNativeSeparators(to_qstring(zzh::u16_of_path(path)));
  };
  if (!lguide.empty() && QDesktopServices::openUrl(QUrl::fromLocalFile(to_qstring(zzh::u16_of_path(lguide))))) return;
  // Without a browser (or without the file) the user still learns where the guide is, in a text
  // that can be selected and copied.
  QString text;
  if (!lguide.empty()) {
    text = QStringLiteral("无法打开使用说明，请用浏览器打开这个文件：\n") + native(lguide);
  } else {
    text = QStringLiteral("没有找到使用说明 %1，它应在以下文件夹之一：").arg(link);
    for (const auto& lfolder : lfolders) text += '\n' + native(lfolder);
  }
  QMessageBox box(QMessageBox::Warning, to_qstring(zzh::texts::warning_title), text, QMessageBox::Ok, this);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}
