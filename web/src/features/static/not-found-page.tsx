import { useEffect } from "react";
import { useLocation } from "react-router";

export function NotFoundPage() {
  const { pathname } = useLocation();

  useEffect(() => {
    console.warn("404 Error: User attempted to access non-existent route:", pathname);
  }, [pathname]);

  return (
    <main className="flex h-full items-center justify-center bg-background">
      <div className="text-center">
        <h1 className="mb-4 text-4xl font-bold">404</h1>
        <p className="mb-4 text-xl text-muted-foreground">Oops! Page not found</p>
        {/* A plain link: home is loaded afresh. */}
        <a href="/" className="text-primary-text underline hover:text-primary/80">
          Return to Home
        </a>
      </div>
    </main>
  );
}
