import type { DiffRow } from "./diffRows";

const SIGNS: Record<DiffRow["type"], string> = { added: "+", removed: "-", context: " ", gap: " " };

const ROW_CLASSES: Record<DiffRow["type"], string> = {
  added: "bg-green-500/15",
  removed: "bg-red-500/15",
  context: "text-muted-foreground",
  gap: "text-muted-foreground italic",
};

export function DiffTable({ rows, mode }: { rows: DiffRow[]; mode: "full" | "compact" }) {
  return (
    <div className="overflow-x-auto rounded-md border border-border">
      <table className="w-full border-collapse font-mono text-xs">
        <caption className="sr-only">
          The proposed change, with removed lines marked minus and added lines marked plus
        </caption>
        <tbody>
          {rows.map((row, index) => (
            <tr key={index} data-row={row.type} className={ROW_CLASSES[row.type]}>
              {mode === "full" ? (
                <>
                  <td className="w-8 px-1 text-right text-muted-foreground select-none">
                    {row.beforeLine ?? ""}
                  </td>
                  <td className="w-8 px-1 text-right text-muted-foreground select-none">
                    {row.afterLine ?? ""}
                  </td>
                </>
              ) : null}
              <td aria-hidden="true" className="w-4 px-1 select-none">
                {SIGNS[row.type]}
              </td>
              <td className="px-1 whitespace-pre">{row.text === "" ? " " : row.text}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
