import { useState } from "react";
import { AppLayout } from "@/components/layout/app-layout";
import { ListDetailLayout, type Pane } from "@/components/list-detail";
import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { advancedCards, basicCards, extendedCards, type CheatSheetCard } from "./cheat-sheet-cards";
import { QuickReferencePanel } from "./quick-reference-panel";

const tabs = [
  { value: "basic", label: "Basic Syntax", cards: basicCards },
  { value: "extended", label: "Extended Syntax", cards: extendedCards },
  { value: "advanced", label: "Advanced", cards: advancedCards },
];

function SyntaxCard({ card }: { card: CheatSheetCard }) {
  return (
    <Card className="gap-4 py-4">
      <CardHeader className="px-4">
        <CardTitle className="text-base">{card.title}</CardTitle>
      </CardHeader>
      <CardContent className="grid gap-4 px-4 md:grid-cols-2">
        <pre
          tabIndex={0}
          className="overflow-x-auto rounded-md bg-muted p-3 font-mono text-sm"
          aria-label={`${card.title} Markdown`}
        >
          {card.source.map((line, index) => (
            <div key={index}>{line || "\u00a0"}</div>
          ))}
        </pre>
        <div className="rounded-md border border-border p-3">
          {card.preview}
          {card.remark ? <p className="mt-2 text-xs text-muted-foreground">{card.remark}</p> : null}
        </div>
      </CardContent>
    </Card>
  );
}

function SyntaxList() {
  return (
    <div tabIndex={0} className="h-full overflow-y-auto p-4 md:p-6">
      <h1 className="text-2xl font-bold">Markdown Cheat Sheet</h1>
      <p className="mb-4 text-muted-foreground">A quick reference to the Markdown syntax for your notes</p>
      <Tabs defaultValue="basic">
        <TabsList className="w-full">
          {tabs.map((tab) => (
            <TabsTrigger key={tab.value} value={tab.value}>
              {tab.label}
            </TabsTrigger>
          ))}
        </TabsList>
        {tabs.map((tab) => (
          <TabsContent key={tab.value} value={tab.value} className="mt-2 flex flex-col gap-4">
            {tab.cards.map((card) => (
              <SyntaxCard key={card.title} card={card} />
            ))}
          </TabsContent>
        ))}
      </Tabs>
    </div>
  );
}

export function CheatSheetPage() {
  // Not remembered: the page opens on the list pane and on "Basic Syntax" every time.
  const [pane, setPane] = useState<Pane>("list");
  return (
    <AppLayout>
      <ListDetailLayout
        listLabel="Cheat sheet"
        detailLabel="Quick reference"
        list={<SyntaxList />}
        detail={<QuickReferencePanel />}
        activePane={pane}
        onPaneChange={setPane}
        listDefaultSize={65}
        listMaxSize={80}
        listMinPx={240}
        storageKey="cheatsheet"
      />
    </AppLayout>
  );
}
