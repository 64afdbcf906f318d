/*
 * Streams rows chosen from a HarvestStore into a RowFile and gathers the outcome in a
 * StoredRowsExportResult. ForEachChosenRow maps the choice onto one of the store's walks.
 * ExportStoredRows feeds each visited row to RowFile::Add and commits only when the walk succeeded
 * and gave rows. The dialog and path helpers make the target name, and TellStoredRowsExport shows
 * the result on panels 0 and 3.
 */
#include "export/StoredRowsExport.h"

#include "export/ExportTexts.h"
#include "export/ExportTime.h"
#include "export/RowFile.h"
#include "platform/Folders.h"

namespace tarvolin {

// The views stay valid only while row does; each visit passes them straight to Add.
RowFile::Fields FieldsOf(const StoredRow& row) {
    RowFile::Fields fields;
    for (int i = 0; i < kStoredFieldCount; ++i)
        fields[i] = row.fieldsUtf8[i];
    return fields;
}

bool ForEachChosenRow(HarvestStore& store, const StoredRowsChoice& choice,
                      const HarvestStore::RowVisitor& visit) {
    // A nonzero run wins, and the keyword is then ignored. With no run, unique passes the keyword
    // on as it is, possibly none.
    if (choice.run != 0 && choice.unique) return store.ForEachUniqueRowOfRun(choice.run, visit);
    if (choice.run != 0) return store.ForEachRow(choice.run, visit);
    if (choice.unique) return store.ForEachUniqueRow(choice.keyword, visit);
    if (choice.keyword) return store.ForEachRowOfKeyword(*choice.keyword, visit);
    return store.ForEachStoredRow(visit);
}

StoredRowsExportResult ExportStoredRows(HarvestStore& store, const StoredRowsChoice& choice,
                                        const std::string& path) {
    StoredRowsExportResult result;
    RowFile file = RowFile::Create(path, &result.error);
    if (!file.Open()) return result;
    bool added = true;
    // Answering false after a failed Add ends the store's walk, so no further rows are read.
    const HarvestStore::RowVisitor visit = [&](const StoredRow& row) {
        added = file.Add(FieldsOf(row));
        return added;
    };
    if (!ForEachChosenRow(store, choice, visit)) {
        // On return the uncommitted file is discarded by RowFile's destructor.
        result.error = store.LastError();
        return result;
    }
    // Checked only when every Add worked; a failed Add goes on to the error below.
    if (added && file.Rows() == 0) {
        result.nothingStored = true;
        result.error = "there are no stored rows to export; no file was written";
        return result;
    }
    if (!added || !file.Commit(&result.error)) {
        // Add gives no reason, so a failed write, or a Commit that set none, gets this one.
        if (result.error.empty()) result.error = path + ": cannot be written";
        return result;
    }
    result.written = true;
    result.rows = file.Rows();
    result.cutCells = file.CutCells();
    result.notice = file.CutNotice();
    return result;
}

namespace {

// A keyword makes part of a file name: no folder separators and no control characters in it.
Text FileNamePart(const Text& text) {
    // Bytes below 0x20 and slashes become '_'. UTF-8 bytes of Chinese are 0x80 or above and stay.
    // For example, "a/b" becomes "a_b".
    std::string utf8 = TextToUtf8(text);
    for (char& c : utf8)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
    return Utf8Text(utf8);
}

}  // namespace

SaveDialogSpec StoredRowsDialog(const Text& namePrefix) {
    SaveDialogSpec dialog;
    dialog.kind = DialogKind::Save;
    dialog.filter = "默认保存为 office Excel文件(*.xlsx)|*.xlsx"_t;
    dialog.fileName = FileNamePart(namePrefix) + TimeStamp() + export_texts::Seconds();
    dialog.initialFolder = Utf8Text(platform::DesktopFolder());
    return dialog;
}

std::string StoredRowsPath(const Text& chosen) {
    std::string path = TextToUtf8(chosen);
    RowFile::Kind kind;
    // "rows" becomes "rows.xlsx", while "rows.CSV" stays as it is.
    if (!RowFile::KindOf(path, kind)) path += ".xlsx";
    return path;
}

void TellStoredRowsExport(Controls& controls, const StoredRowsExportResult& result) {
    controls.SetPanelText(0, result.written ? export_texts::SuccessState() : export_texts::FailureState());
    if (!result.written) {
        controls.SetPanelText(3, export_texts::FailureMessage());
        return;
    }
    Text message = export_texts::SuccessMessage();
    // The note follows the message directly, with no space between.
    if (result.cutCells > 0) message += export_texts::CutCellsNote(result.cutCells);
    controls.SetPanelText(3, message);
}

}  // namespace tarvolin
