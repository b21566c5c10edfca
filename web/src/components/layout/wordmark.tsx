import { cn } from "@/lib/utils";

/** The logo and the name, always in Poppins; the name shows from 1024 px unless asked otherwise. */
export function Wordmark({ alwaysShowName = false }: { alwaysShowName?: boolean }) {
  return (
    <>
      <img src="/logo.png" alt="" width={28} height={28} className="size-7 rounded-md" />
      <span className={cn("font-wordmark text-lg font-semibold", !alwaysShowName && "hidden lg:inline")}>
        Plumea
      </span>
    </>
  );
}
