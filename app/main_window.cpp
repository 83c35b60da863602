// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app/main_window.h"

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
#include "app/reading_chooser.h"
#include "app/svg_icon.h"
#include "data/data_location.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "ui_main_window.h"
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

main_window::main_window(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::main_window>()) {
  ui->setupUi(this);
  setWindowTitle(to_qstring(zzh::texts::window_title));
  // Title bar with system menu and minimise box, no maximise box; the size never changes. Until the
  // window manager has framed the window, the client area takes the whole outer size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  m_outer_size = size();
  setFixedSize(m_outer_size);

  QPalette number_palette = ui->number_field->palette();
  number_palette.setColor(QPalette::Base, QColor(192, 192, 192));
  ui->number_field->setPalette(number_palette);
  // The copy button lies over the right end of the number field; keep the text clear of it.
  ui->number_field->setTextMargins(0, 0, ui->copy_button->width(), 0);
  ui->copy_button->raise();
  ui->copy_button->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), svg_icon(copy_icon_resource)));

  // shadow_line over light_line, grey over white: one etched separator.
  for (const auto& [line, colour] :
       {std::pair{ui->shadow_line, QColor(128, 128, 128)}, std::pair{ui->light_line, QColor(Qt::white)}}) {
    QPalette line_palette = line->palette();
    line_palette.setColor(QPalette::Window, colour);
    line->setPalette(line_palette);
  }

  for (QLabel* label : {ui->name_label, ui->number_label, ui->guide_link}) fit_line_height(label);
  ui->number_button->setDefault(true);
  ui->process_text->setPlainText(to_qstring(zzh::texts::first_notice));
  ui->name_field->setMaxLength(static_cast<int>(zzh::name_entry_limit));
  ui->name_field->installEventFilter(this);
  ui->number_field->installEventFilter(this);

  connect(ui->number_button, &QPushButton::clicked, this, &main_window::compute);
  connect(ui->copy_button, &QToolButton::clicked, this, &main_window::copy_number);
  connect(ui->guide_link, &QLabel::linkActivated, this, &main_window::open_guide);
  // A QWidget window has no default button of its own: Enter anywhere in it presses number_button.
  auto* enter = new QShortcut(this);
  enter->setKeys({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  connect(enter, &QShortcut::activated, ui->number_button, &QPushButton::click);
}

main_window::~main_window() = default;

bool main_window::start(const zzh::data_files& files) {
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
  if (!table.empty())
    ui->process_text->setPlainText(to_qstring(table) + "\r\n" + ui->process_text->toPlainText());

  ui->introduction->setPlainText(to_qstring(zzh::texts::introduction));
  fit_without_scrolling(ui->introduction);

  centre_on_screen(this);
  show();
  ui->name_field->setFocus(Qt::OtherFocusReason);
  return true;
}

void main_window::closeEvent(QCloseEvent* event) {
  m_session.reset();
  event->accept();
}

bool main_window::eventFilter(QObject* watched, QEvent* event) {
  // Whichever way the name or number field gets the focus (Tab, mouse, mnemonic, after a request),
  // its whole text is selected. Deferred, because a mouse press places the cursor after FocusIn.
  if (event->type() == QEvent::FocusIn && (watched == ui->name_field || watched == ui->number_field)) {
    QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
  }
  return QWidget::eventFilter(watched, event);
}

void main_window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fit_outer_size();
}

void main_window::moveEvent(QMoveEvent* event) {
  // A window manager that frames the window after it has been shown moves the client area into the
  // frame: only then is the frame's size known.
  QWidget::moveEvent(event);
  fit_outer_size();
}

void main_window::fit_outer_size() {
  // The layout's size is the outer one, so the client area is what the frame leaves inside it.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize client = m_outer_size - frame;
  if (client == size() || client.isEmpty()) return;
  setFixedSize(client);
  // The whole frame opens centred, as it would have with the right client size from the start.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - QPoint(m_outer_size.width() / 2, m_outer_size.height() / 2));
}

void main_window::compute() {
  if (!m_session) return;
  const zzh::question_chooser chooser = [this](const zzh::reading_question& question) {
    return reading_chooser::choose(question, this);
  };
  // The name goes to the engine exactly as typed: trimming and the empty name are its business.
  const zzh::number_result result = m_session->number(to_u16(ui->name_field->text()), chooser);
  ui->number_field->setText(to_qstring(result.number));
  ui->process_text->setPlainText(to_qstring(zzh::display_process_text(result.process)));
  // Ready for the next name: typing replaces the previous one.
  ui->name_field->setFocus(Qt::OtherFocusReason);
  ui->name_field->selectAll();
}

void main_window::copy_number() { QGuiApplication::clipboard()->setText(ui->number_field->text()); }

void main_window::open_guide(const QString& link) {
  // The guide ships with the data files and is found the same way; the program has no web site.
  const auto folders = zzh::data_folders(zzh::program_folder(), zzh::data_environment::current());
  const auto guide = zzh::find_data_file(folders, zzh::path_from_u16(to_u16(link)));
  const auto native = [](const std::filesystem::path& path) {
    return QDir::toNativeSeparators(to_qstring(zzh::u16_of_path(path)));
  };
  if (!guide.empty() && QDesktopServices::openUrl(QUrl::fromLocalFile(to_qstring(zzh::u16_of_path(guide)))))
    return;
  // Without a browser (or without the file) the user still learns where the guide is, in a text
  // that can be selected and copied.
  QString text;
  if (!guide.empty()) {
    text = to_qstring(zzh::texts::guide_not_opened(to_u16(native(guide))));
  } else {
    std::vector<std::u16string> shown;
    for (const auto& folder : folders) shown.push_back(to_u16(native(folder)));
    text = to_qstring(zzh::texts::guide_not_found(to_u16(link), shown));
  }
  QMessageBox box(QMessageBox::Warning, to_qstring(zzh::texts::warning_title), text, QMessageBox::Ok, this);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}
