import { AppLayout } from "@/components/layout/app-layout";

// Sections whose screens are not part of this version yet: each shows its title inside the layout.
function PlaceholderPage({ title }: { title: string }) {
  return (
    <AppLayout>
      <div className="flex h-full flex-col items-center justify-center gap-2 p-6 text-center">
        <h1 className="text-2xl font-semibold">{title}</h1>
        <p className="text-sm text-muted-foreground">
          This section is not available in this version of Plumea yet.
        </p>
      </div>
    </AppLayout>
  );
}

export const CalendarPage = () => <PlaceholderPage title="Calendar" />;
