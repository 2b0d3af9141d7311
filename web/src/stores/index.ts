import { createPinia } from 'pinia';

/** The one store container, shared by the application and the router guard. */
export const pinia = createPinia();
