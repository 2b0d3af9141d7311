import { createRouter, createWebHistory } from 'vue-router';
import { placeholderRoute, staticRoutes } from './route';

/**
 * The application's router with its static routes. The guard (index.ts) and the route building
 * (backEnd.ts) both take it from here, so neither imports the other's module to reach it.
 */
export const router = createRouter({
  history: createWebHistory(),
  routes: staticRoutes,
});

// The placeholder ranks level with the not-found page, so it must go once the real routes
// exist or it would keep catching unknown addresses.
let dropPlaceholder: (() => void) | undefined = router.addRoute(placeholderRoute);

export function removePlaceholder(): void {
  dropPlaceholder?.();
  dropPlaceholder = undefined;
}
